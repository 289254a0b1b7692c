// The printed list of the deductions over the demo data, printed through "Imprimir" (the
// print dialog answered with a PDF printer) and read back with poppler's tools.
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

#include "platform/rtl/Exceptions.h"
#include "src/deductions/RptZaRadid.h"
#include "tests/src/deductions/DeductionFixture.h"

namespace deductiontest {
namespace {

using Kind = testsupport::ScriptedDialogs::Kind;

// Prints the list against scripted dialogs and judges the outcome by the PDF left on disk. Tool
// runs an outside program and hands back its output, from which Paginas takes the page count and
// the full listing case takes the text of each page. The cases load the module and run the
// company's query first, then queue the dialog answers before the click that uses them. The last
// one calls the PDF routine directly, where a failure arrives as an exception instead of a
// message.
QString Tool(const QString& program, const QStringList& arguments) {
  QProcess p;
  p.start(program, arguments);
  // A program that does not start, runs past 60 seconds or exits with an error gives an empty
  // text, which callers see as no pages.
  if (!p.waitForFinished(60000) || p.exitCode() != 0) return {};
  return QString::fromUtf8(p.readAllStandardOutput());
}

int Paginas(const QString& pdf) {
  // The label is six characters long, so "Pages:   3" leaves "   3", trimmed and read as 3.
  for (const QString& line : Tool(QStringLiteral("pdfinfo"), {pdf}).split(u'\n'))
    if (line.startsWith(u"Pages:")) return line.mid(6).trimmed().toInt();
  // Zero stands for a missing or unreadable PDF, so the checks for more than one page fail on it.
  return 0;
}

class PrintedList : public DeductionSuite {};

TEST_F(PrintedList, ImprimirPrintsEveryRowOfTheCompanysQuery) {
  Cargar();
  Ventana().ConsultarEmpresa();
  const int filas = Qry().RecordCount();
  ASSERT_GT(filas, 60) << "the demo company fills more than one page";
  Qry().Last();  // reading the rows never moves the grid

  // The folder and the PDF in it are deleted when the case ends.
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
  Dialogos().AnswerPrinter(pdf);
  Ventana().findChild<QToolButton*>(QStringLiteral("SpBImprimir"))->click();
  ASSERT_EQ(Dialogos().Texts(Kind::Printer).size(), 1);
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'\n').toStdString();
  EXPECT_EQ(Qry().RecNo(), filas);

  const int paginas = Paginas(pdf);
  ASSERT_GT(paginas, 1);
  // The tool ends each page with a form feed, so three pages split into four pieces, the last one
  // empty; hence the check below accepts more pieces than pages.
  const QStringList hojas = Tool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")})
                                .split(u'\f');
  ASSERT_GE(hojas.size(), paginas);
  const QString empresa = Sql(QStringLiteral("SELECT NOM_EMPR FROM GN_EMPRE WHERE COD_EMPR = 1")).toString().trimmed();
  for (int p = 0; p < paginas; ++p) {
    const QString& hoja = hojas[p];
    EXPECT_TRUE(hoja.contains(u"Nómina - Descuentos Adicionales de Cuotas")) << p + 1;
    EXPECT_TRUE(hoja.contains(empresa)) << p + 1;
    EXPECT_TRUE(hoja.contains(u"NIT: ")) << p + 1;
    EXPECT_TRUE(hoja.contains(QStringLiteral("Página: %1").arg(p + 1))) << p + 1;
    // Date and time are exact because the fixture's clock stands at 22/12/2026 09:30:00.
    EXPECT_TRUE(hoja.contains(u"Fecha: 22/12/2026")) << p + 1;
    EXPECT_TRUE(hoja.contains(u"Hora: 09:30:00")) << p + 1;
    for (const char* titulo : {"Identificación", "Empleado", "Contrato", "Sec. Conc", "Concepto",
                               "Nro. Cuotas", "Fecha Proceso"})
      EXPECT_TRUE(hoja.contains(QString::fromUtf8(titulo))) << titulo << " on page " << p + 1;
    EXPECT_TRUE(hoja.contains(u"Zentia: ZZaRadid")) << p + 1;
    EXPECT_TRUE(hoja.contains(u"Usuario: JPEREZ")) << p + 1;
  }
  // With three pages, "Página: 4" must appear nowhere.
  EXPECT_FALSE(hojas.join(QString()).contains(QStringLiteral("Página: %1").arg(paginas + 1)));
  EXPECT_TRUE(hojas[paginas - 1].contains(QStringLiteral("Número de Registros de Detalle: %1").arg(filas)))
      << hojas[paginas - 1].toStdString();

  // The first and the last row of the query, as their line shows them.
  for (int fila : {1, filas}) {
    // LineaListado reads the current row, so the cursor is moved first; record numbers start at 1,
    // which makes filas the last row.
    Qry().SetRecNo(fila);
    const QStringList linea = deductions::LineaListado(Qry());
    const QString texto = hojas.join(QString());
    EXPECT_TRUE(texto.contains(linea[0])) << linea[0].toStdString();
    EXPECT_TRUE(texto.contains(linea[1])) << linea[1].toStdString();
    EXPECT_TRUE(texto.contains(linea[5])) << linea[5].toStdString();
  }
}

TEST_F(PrintedList, ACancelledPrintDialogPrintsNothing) {
  Cargar();
  Ventana().ConsultarEmpresa();
  Dialogos().Cancel();
  Ventana().findChild<QToolButton*>(QStringLiteral("SpBImprimir"))->click();
  // The dialog did come up once, so the cancel was given there and not earlier.
  EXPECT_EQ(Dialogos().Texts(Kind::Printer).size(), 1);
  EXPECT_TRUE(Mensajes().isEmpty());
}

// Preparing the list shows its rows in a progress window; a cancel there asks for no printer
// and prints nothing, and the grid stays where it was.
TEST_F(PrintedList, ACancelWhilePreparingPrintsNothing) {
  Cargar();
  Ventana().ConsultarEmpresa();
  const int filas = Qry().RecordCount();
  Qry().Last();
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
  // This answer outlives the first click, which is cancelled before any printer is asked for; the
  // second click below uses it without queuing another.
  Dialogos().AnswerPrinter(pdf);
  Dialogos().CancelProgressAt(50);
  Ventana().findChild<QToolButton*>(QStringLiteral("SpBImprimir"))->click();
  ASSERT_EQ(Dialogos().Progresses().size(), 1u);
  EXPECT_EQ(Dialogos().Progresses()[0].total, filas);
  EXPECT_EQ(Dialogos().Progresses()[0].last, 50);
  EXPECT_TRUE(Dialogos().Prompts().empty()) << "no print dialog, no message";
  EXPECT_FALSE(QFile::exists(pdf));
  EXPECT_EQ(Qry().RecNo(), filas);

  Ventana().findChild<QToolButton*>(QStringLiteral("SpBImprimir"))->click();
  // The cancel at row 50 held for one run only: the second progress reaches the last row.
  EXPECT_EQ(Dialogos().Progresses().back().last, filas);
  EXPECT_GT(Paginas(pdf), 1) << "the next Imprimir prints";
}

// A printer that does not take the job: one Spanish message, and the window goes on.
TEST_F(PrintedList, APrinterThatFailsIsToldAndTheWindowStaysUsable) {
  Cargar();
  Ventana().ConsultarEmpresa();
  QTemporaryDir dir;
  // The folder "no" is never created, so the file cannot be opened for writing.
  Dialogos().AnswerPrinter(dir.filePath(QStringLiteral("no/existe.pdf")));
  Ventana().findChild<QToolButton*>(QStringLiteral("SpBImprimir"))->click();
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains(u"No fue posible imprimir: la impresora")) << Mensajes()[0].toStdString();
  const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
  Dialogos().AnswerPrinter(pdf);
  Ventana().findChild<QToolButton*>(QStringLiteral("SpBImprimir"))->click();
  // Message texts accumulate over the case, so a count still at 1 means the second print added
  // none.
  EXPECT_EQ(Mensajes().size(), 1);
  EXPECT_GT(Paginas(pdf), 1);
}

TEST_F(PrintedList, APdfTargetThatCannotBeWrittenIsRefused) {
  Cargar();
  Ventana().ConsultarEmpresa();
  QTemporaryDir dir;
  const QString pdf = dir.filePath(QStringLiteral("no/existe.pdf"));
  EXPECT_THROW(deductions::ListadoPdf(Dtm(), Ventana().CdsGnEmpre(), pdf), rtl::EInOutError);
  EXPECT_FALSE(QFile::exists(pdf));
  const QString bien = dir.filePath(QStringLiteral("listado.pdf"));
  // An empty result goes with a written file, here after the refused attempt on the same data.
  EXPECT_TRUE(deductions::ListadoPdf(Dtm(), Ventana().CdsGnEmpre(), bien).isEmpty());
  EXPECT_GT(Paginas(bien), 1);
}

}  // namespace
}  // namespace deductiontest
