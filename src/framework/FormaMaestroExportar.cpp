// The maintenance window's exports: Excel (standard, detail and statement sources, through
// the column chooser), the desktop database, text and XML. The rules live in plain functions
// (ExcelExportSources.h, TextExport.h, XmlExport.h); here they meet the window's datasets,
// dialogs, cursor and rights.

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include "platform/data/SClientDataSet.h"
#include "platform/kit/ExportRows.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZDatasetToExportList.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/ExcelExportSources.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/FrmExcelex.h"
#include "src/framework/TextExport.h"
#include "src/framework/XmlExport.h"
#include "src/session/SessionState.h"

namespace framework {

// The tool is chosen by objectName, so the name must be set before this call; a button with any
// other name is bound to FuncionNoDisponible. The print and preview lambdas call virtual methods,
// so a module that overrides SpBImprimirClick or spbPreviewClick is reached without binding again.
void TfrmFormaMaestro::BindHerramienta(QToolButton* boton) {
  const QString nombre = boton->objectName();
  if (nombre == u"SpExportaExcel")
    kit::Bind(boton, &QToolButton::clicked, this, [this] { SpBExcelClick(); });
  else if (nombre == u"spAccessExport")
    kit::Bind(boton, &QToolButton::clicked, this, [this] { spAccessExportClick(); });
  else if (nombre == u"SpBImprimir")
    kit::Bind(boton, &QToolButton::clicked, this, [this] { SpBImprimirClick(); });
  else if (nombre == u"SpBPreliminar")
    kit::Bind(boton, &QToolButton::clicked, this, [this] { spbPreviewClick(); });
  else
    kit::Bind(boton, &QToolButton::clicked, this, [this] { FuncionNoDisponible(); });
}

void TfrmFormaMaestro::MenuExportar(QMenu* menu) {
  // Emptied first, so that building the menu again does not double its entries.
  menu->clear();
  // Reads the toolbar button's state at this moment. The entry does not follow later changes, so
  // the menu has to be built after the rights have reached the buttons; a button that is not found
  // counts as disabled.
  const auto habilitado = [this](const char* boton) {
    auto* b = findChild<QToolButton*>(QString::fromLatin1(boton));
    return b && b->isEnabled();
  };
  const struct {
    const char* caption;
    const char* name;
    const char* glyph;
    void (TfrmFormaMaestro::*handler)();
  } entradas[] = {
      {"&Exportar a Excel", "ExportaraExcel1", "excel", &TfrmFormaMaestro::SpBExcelClick},
      {"Exportar a MS Acces&s", "ExportaraMSAccess1", "TZAccessExport",
       &TfrmFormaMaestro::spAccessExportClick},
      {"Texto", "Texto1", nullptr, &TfrmFormaMaestro::Texto1Click},
      {"XML", "MnuIExportXML", nullptr, &TfrmFormaMaestro::MnuIExportXMLClick},
  };
  // Text and XML have no toolbar button of their own and take the state of SpExportaExcel: with
  // that button disabled, Texto1 and MnuIExportXML are disabled too.
  for (const auto& e : entradas) {
    QAction* a = Item(menu, QString::fromUtf8(e.caption), QString::fromLatin1(e.name));
    if (e.glyph && kit::HasGlyph(QString::fromLatin1(e.glyph)))
      a->setIcon(kit::GlyphIcon(QString::fromLatin1(e.glyph)));
    // Every export follows the print right, as the toolbar's export buttons do.
    a->setEnabled(habilitado(e.handler == &TfrmFormaMaestro::spAccessExportClick
                                 ? "spAccessExport"
                                 : "SpExportaExcel"));
    // The handler pointer is copied into the lambda because the table is local and is gone when
    // the menu is used.
    kit::Bind(a, &QAction::triggered, this, [this, h = e.handler] { (this->*h)(); });
  }
}

// Only gathers the datasets, the program code and the callbacks; ExportarExcel does the work and
// calls back for what needs the window.
void TfrmFormaMaestro::SpBExcelClick() {
  TContextoExcel c;
  c.principal = MainDataSet();
  c.detalles = kit::gExportarConDetalle.data();
  c.exportacion = cdsTmpExpExcel_;
  c.codProg = session::Sesion().gStCodProg;
  // The text left in valor is dropped; only the function's result goes back as the choice.
  c.elegirFuente = [this](const QStringList& opciones) {
    QString valor;
    return InputOptionSelect(QStringLiteral("Exportar a Excel"), valor, opciones);
  };
  const QString tipo = session::Sesion().gStTipoUsua;
  // The user type is captured by value, as it stood at the click, and each call makes its own
  // chooser, destroyed when the callback ends.
  c.elegirColumnas = [this, tipo](data::TDataSet& dataset) {
    TFrmExcelex chooser(this);
    chooser.PStGn_CamposExp(dataset, tipo);
  };
  c.calcularNiveles = [this](data::TDataSet& dataset) { ExpExcelOnCalcFields(dataset); };
  ExportarExcel(gStSqlExcel, c);
}

// The company is read at each call, not when the export starts.
void TfrmFormaMaestro::ExpExcelOnCalcFields(data::TDataSet& dataset) {
  LlenarNivelesExportacion(dcomCnction_, dataset, session::EmpresaActual());
}

void TfrmFormaMaestro::spAccessExportClick() {
  data::SClientDataSet* ds = MainDataSet();
  // The order matters: a missing dataset, then a closed one, is caught before IsEmpty is asked.
  // All three cases give the user the same message.
  if (!ds || !ds->Active() || ds->IsEmpty())
    throw rtl::Exception(QStringLiteral("No ha seleccionado registros para Exportar."));
  TFrmExcelex chooser(this);
  chooser.AccessExport(*ds, session::Sesion().gStTipoUsua);
}

void TfrmFormaMaestro::Texto1Click() {
  const std::optional<QString> archivo =
      kit::SaveFileName(this, OpcionesGuardarExportacion(TTipoExportacion::Texto));
  // With no file name the export ends quietly, before any dataset is looked at.
  if (!archivo || archivo->isEmpty()) return;
  ExportarArchivo(TTipoExportacion::Texto, *archivo);
}

void TfrmFormaMaestro::MnuIExportXMLClick() {
  const std::optional<QString> archivo =
      kit::SaveFileName(this, OpcionesGuardarExportacion(TTipoExportacion::Xml));
  if (!archivo || archivo->isEmpty()) return;
  ExportarArchivo(TTipoExportacion::Xml, *archivo);
}

// Asks for no file name, so it can also be called with a path already known. A missing dataset is
// refused before the wait cursor appears.
void TfrmFormaMaestro::ExportarArchivo(TTipoExportacion tipo, const QString& archivo) {
  data::SClientDataSet* ds = MainDataSet();
  if (!ds) throw rtl::Exception(QStringLiteral("Debe establecer un dataset válido para exportar."));
  kit::TWaitCursor espera;
  if (tipo == TTipoExportacion::Texto) {
    // Declared before the progress object and so released after it, also when the export throws.
    const kit::TControlsDisabled quietos(*ds);
    // The columns depend on the auditor right and on the query's upper-case setting; the XML
    // branch passes neither.
    const auto campos = CamposTexto(*ds, derechos_.auditor, dbQbe1_->SQLUpperCase());
    const auto progreso =
        kit::StartExportProgress(this, QStringLiteral("Exportando a texto"), *ds);
    // The progress object stays owned here; the exporter borrows a pointer valid only within this
    // block.
    ExportarTexto(archivo, *ds, campos, progreso.get());
  } else {
    const auto progreso = kit::StartExportProgress(this, QStringLiteral("Exportando a XML"), *ds);
    ExportarXml(archivo, *ds, progreso.get());
  }
}

}  // namespace framework
