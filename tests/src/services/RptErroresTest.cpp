// RptErrores, the error report, over a logged error: laid out by the report engine and read
// back from its PDF.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/report/layout/PreRenderer.h"
#include "platform/report/render/PdfOutput.h"
#include "platform/rtl/DateTime.h"
#include "src/services/DirectConnection.h"
#include "src/services/DtmGnLibre.h"
#include "src/services/RptErrores.h"
#include "platform/kit/Application.h"
#include "platform/report/preview/PreviewWindow.h"
#include "src/framework/RptPreview.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/src/services/RemoteLogFixture.h"

namespace {

using services::TDtmGnLibre;

using RptErroresSuite = servicestest::RemoteLog;

// RptErrores over a logged error: the log's rows and the client list's entries printed under
// the company's header, the entries' bold tags interpreted, odd lines grey.
TEST_F(RptErroresSuite, PrintsTheLoggedErrorsUnderTheCompany) {
  WriteLog(9004);
  data::SClientDataSet company;
  OpenCompany(company);
  dtm_->InicLog();
  dtm_->GrabarLogCli(7, "El empleado [123] no existe!");
  dtm_->GrabarLogQ2Cli("Segunda entrada");
  dtm_->gSmCodigoEmpresa = 1;
  dtm_->gStTituloRpt = " ";
  dtm_->gStRptDefinicion = "Descuentos del proceso";
  QString pdf;
  QTemporaryDir dir;
  dtm_->MostrarRptErrores = [&](TDtmGnLibre& m) {
    const report::PreparedReport prepared = report::Prepare(services::RptErrores(m));
    EXPECT_TRUE(prepared.errors.isEmpty()) << prepared.errors.join('\n').toStdString();
    // The first client entry, an odd line: grey behind its text.
    const report::PreparedPage& page = prepared.pages.at(0);
    bool grey = false;
    for (size_t i = 0; i + 1 < page.Items().size(); ++i)
      if (page.Items()[i].kind == report::Item::Rect &&
          page.Text(page.Items()[i + 1]) == "<b>7:</b>  El empleado [123] no existe!")
        grey = prepared.boxStyles[page.Items()[i].style].fill == QColor(233, 233, 233);
    EXPECT_TRUE(grey);
    pdf = dir.filePath("errores.pdf");
    report::ExportPdf(prepared, pdf);
  };
  dtm_->GenerarRptError(9004, &company, false);
  ASSERT_FALSE(pdf.isEmpty());
  QProcess text;
  text.start("pdftotext", {"-layout", pdf, "-"});
  ASSERT_TRUE(text.waitForFinished(60000));
  const QString out = QString::fromUtf8(text.readAllStandardOutput());
  const QString empresa = company.FieldByName("NOM_EMPR")->AsString().trimmed();
  for (const QString& expected :
       {empresa, QString("Reporte Errores"), QString("Descuentos del proceso"), QString("Página: 1"),
        QString("7: El empleado [123] no existe!"), QString("Segunda entrada"),
        QString("1: Entrada del log"), QString("Zentia: ZZaRadid"), QString("Usuario: JPEREZ")})
    EXPECT_TRUE(out.simplified().contains(expected)) << expected.toStdString() << "\n" << out.toStdString();
  EXPECT_FALSE(out.contains("<b>")) << "the tags are interpreted, not printed";
}

// In the module the report shows in the preview, captioned with the application's title.
TEST_F(RptErroresSuite, TheModuleShowsItInThePreview) {
  WriteLog(9005);
  data::SClientDataSet company;
  OpenCompany(company);
  dtm_->InicLog();
  dtm_->GrabarLogCli(3, "Concepto sin cuenta");
  dtm_->gSmCodigoEmpresa = 1;
  dtm_->MostrarRptErrores = framework::MostrarRptErrores;
  testsupport::ScopedDialogs dialogs;
  QString caption;
  bool found = false;
  dialogs->Drive([&](QDialog& dialog) {
    auto& preview = dynamic_cast<report::preview::PreviewWindow&>(dialog);
    caption = preview.windowTitle();
    found = preview.Find("Concepto sin cuenta") && preview.Find("Entrada del log");
    return kit::mrCancel;
  });
  dtm_->GenerarRptError(9005, &company, false);
  EXPECT_EQ(dialogs->Texts(testsupport::ScriptedDialogs::Kind::Modal), QStringList("frmVistaPrevia"));
  EXPECT_EQ(caption, kit::TApplication::Instance().Title());
  EXPECT_TRUE(found);
}

}  // namespace
