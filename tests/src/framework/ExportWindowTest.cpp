// The maintenance window's exports over the embedded demo server: the "E&xportar" menu, the
// Excel export through the column chooser (the workbook read back by LibreOffice), the detail
// and statement sources with their messages, the desktop database read back by sqlite3, and
// the text and XML files.

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QProcess>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include "platform/data/Field.h"
#include "platform/kit/ExportRows.h"
#include "platform/kit/ZDatasetToExportList.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZsListCodigo.h"
#include "platform/rtl/IsoDateTime.h"
#include "src/framework/ExcelExportSources.h"
#include "src/framework/FrmExcelex.h"
#include "src/framework/TextExport.h"
#include "tests/src/framework/WindowFixture.h"

namespace {

using testsupport::ScriptedDialogs;
using windowtest::WindowSuite;

// This holds just the body of the message; Errores() cuts the heading the error library puts
// before it, so the two can be compared whole.
const QString kSinRegistros = QStringLiteral("No ha seleccionado registros para Exportar.");

// Searches the menu's descendants at any depth by object name. findChild gives null for an unknown
// name, and the callers trigger the result directly, so the name has to be that of an existing
// action.
QAction* Accion(framework::TfrmFormaMaestro& w, const char* name) {
  return w.MainMenu()->findChild<QAction*>(QString::fromLatin1(name));
}

// Moves the offered columns named `codigos`, one at a time, to the chosen list.
void Elegir(framework::TFrmExcelex& chooser, const QStringList& codigos) {
  // One move per code makes the order of `codigos` the order in which the columns reach the chosen
  // list, which the workbook and database tests then expect in their columns.
  for (const QString& codigo : codigos) {
    kit::TZsListCodigo* datos = chooser.LstCdgDatos();
    // Every entry is set, not just the matching one, so a selection left from before is not moved
    // along. The loop runs afresh for each code because the previous move changed the list and its
    // indexes.
    for (int i = 0; i < datos->Count(); ++i) datos->SetSelected(i, datos->Codigo(i) == codigo);
    chooser.SpdBttnAsociaUnoClick();
  }
}

// A file that cannot be opened and an empty file both give an empty array, so a test that expects
// an empty file has to check separately that it exists.
QByteArray Leer(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs a tool to its end; its standard output (empty when it failed).
QString Ejecutar(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  // The wait ends after two minutes (120000 ms), and it also returns false when the program could
  // not be started. A nonzero exit code counts as a failure too.
  if (!p.waitForFinished(120000) || p.exitCode() != 0) {
    // ADD_FAILURE marks the test as failed without leaving it, so the caller goes on with an empty
    // text and its own comparisons show what was missing.
    ADD_FAILURE() << program.toStdString() << ": " << p.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(p.readAllStandardOutput());
}

// Common ground of the export tests. googletest builds a new fixture for each test, so the window,
// the dialog record and the folder of one test do not reach the next.
class ExportWindow : public WindowSuite {
 protected:
  // Opens the window, runs the company's query and hands back a window with rows to export. The
  // checks are EXPECT because the ASSERT macros need a function that returns void.
  framework::TfrmFormaMaestro& Consultada() {
    auto& w = Abrir();
    EXPECT_TRUE(w.Iniciada());
    w.ConsultarEmpresa();
    EXPECT_GT(Maestro().RecordCount(), 10);
    // Forgets what the opening and the query showed, so that later checks on messages and prompts
    // see the export alone.
    Dialogos().Clear();
    return w;
  }
  // The messages of the errors shown so far (the error library heads each with its kind).
  QStringList Errores() const {
    QStringList errores;
    // Keeps what follows the first blank line: "Error\n\nNo hay" gives "No hay". A message without
    // a blank line gives an empty text, which then fails the comparison instead of passing
    // unnoticed.
    for (const QString& m : Mensajes()) errores << m.section(QStringLiteral("\n\n"), 1);
    return errores;
  }
  // One joined text checks number, order and wording of the messages in a single comparison, and
  // googletest prints it readably when it differs.
  static std::string Unir(const QStringList& textos) { return textos.join(u'|').toStdString(); }
  // Receives the files a test writes; QTemporaryDir deletes the folder and its contents when the
  // fixture is destroyed.
  QTemporaryDir dir_;
};

TEST_F(ExportWindow, EveryEntryOfTheMenuExports) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  // The company opens empty: Excel and the desktop database say there is nothing to export,
  // text and XML write files without rows.
  QStringList entradas;
  for (QAction* a : w.MainMenu()->findChild<QMenu*>(QStringLiteral("Exportar1"))->actions())
    entradas << a->objectName();
  // The list is compared whole, so an entry added, removed or moved in the menu fails here and
  // calls for a check of its own below.
  EXPECT_EQ(entradas, (QStringList{"ExportaraExcel1", "ExportaraMSAccess1", "Texto1", "MnuIExportXML"}));
  Dialogos().Clear();
  // Three requests are made, two from the menu and one from the toolbar button, and each has to
  // give the same message; hence the three equal texts expected below.
  Accion(w, "ExportaraExcel1")->trigger();
  Accion(w, "ExportaraMSAccess1")->trigger();
  QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("SpExportaExcel")), Qt::LeftButton);
  EXPECT_EQ(Unir(Errores()), Unir({kSinRegistros, kSinRegistros, kSinRegistros}));
  Dialogos().Clear();
  // The answer is set before the trigger because the save dialog comes up and is answered while
  // the trigger is still running.
  Dialogos().AnswerFile(dir_.filePath(QStringLiteral("vacio.txt")));
  Accion(w, "Texto1")->trigger();
  Dialogos().AnswerFile(dir_.filePath(QStringLiteral("vacio.xml")));
  Accion(w, "MnuIExportXML")->trigger();
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  // One save dialog for each of the two files. The record was cleared before them, so prompt 0
  // below is that of the text export.
  EXPECT_EQ(Dialogos().Texts(ScriptedDialogs::Kind::SaveFile).size(), 2);
  EXPECT_EQ(Dialogos().Prompts()[0].caption, QStringLiteral("Zentia - Exportar "));
  // Existence is checked on its own, since Leer() would return the same empty array for a file
  // that was never written.
  EXPECT_TRUE(QFileInfo::exists(dir_.filePath(QStringLiteral("vacio.txt"))));
  EXPECT_EQ(Leer(dir_.filePath(QStringLiteral("vacio.txt"))), QByteArray());
  data::TClientDataSet xml;
  xml.LoadFromFile(dir_.filePath(QStringLiteral("vacio.xml")));
  EXPECT_EQ(xml.RecordCount(), 0);
  // Even without rows the XML carries the field definitions, so it loads as a dataset with as many
  // fields as the main one.
  EXPECT_EQ(xml.FieldCount(), Maestro().FieldCount());
}

TEST_F(ExportWindow, ExcelWorkbookHasTheChosenColumnsInTheChosenOrder) {
  auto& w = Consultada();
  // Labels are given to two of the columns used below and not to SEC_CONC, so the header row shows
  // both cases: a label where one was set and the plain code where none was.
  Maestro().FieldByName(QStringLiteral("NUM_CUOT"))->SetDisplayLabel(QStringLiteral("Cuotas"));
  Maestro().FieldByName(QStringLiteral("COD_EMPL"))->SetDisplayLabel(QStringLiteral("Empleado"));
  QStringList ofrecidos;
  QString titulo;
  // The handler runs while the chooser is open, inside the mouse click further down. The cast
  // relies on the dialog being the chooser, which the check on the modal names confirms
  // afterwards.
  Dialogos().Drive([&](QDialog& d) {
    auto& chooser = static_cast<framework::TFrmExcelex&>(d);
    titulo = chooser.windowTitle();
    // Read before Elegir() moves anything, because moved columns leave this list.
    ofrecidos = chooser.LstCdgDatos()->Codigos();
    Elegir(chooser, {"NUM_CUOT", "COD_CONC", "SEC_CONC", "COD_EMPL"});
    // One back: it returns to the end of the offered list and leaves the chosen order.
    chooser.LstCdgSeleccion()->SetSelected(1, true);
    chooser.SpdBttnDisponerUnoClick();
    EXPECT_EQ(chooser.LstCdgDatos()->Codigos().last(), QStringLiteral("COD_CONC"));
    return int(kit::mrOk);
  });
  QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("SpExportaExcel")), Qt::LeftButton);
  // Fatal, with the messages printed: after a failed export there would be no workbook to read,
  // and the later checks would hide the reason.
  ASSERT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(titulo, QStringLiteral("Zentia HCM - Exportar Excel"));
  // A user of type "D" is offered no audit column; no source choice without detail datasets.
  EXPECT_EQ(ofrecidos, (QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC", "SEC_CONC",
                                    "FEC_PROC", "NUM_CUOT"}));
  EXPECT_EQ(Dialogos().Texts(ScriptedDialogs::Kind::Modal), QStringList{"FrmExcelex"});
  // The export reports its workbook by opening it through the shell. The test takes the path from
  // that recorded call, so there has to be exactly one before index 0 is read.
  ASSERT_EQ(Shell().calls().size(), 1u);
  const QString libro = Shell().calls()[0].target;
  ASSERT_TRUE(libro.endsWith(QStringLiteral(".xlsx"))) << libro.toStdString();

  // A user profile inside the temporary folder keeps this run apart from the settings of the
  // account and from an office instance already open. The converter names its result after the
  // workbook, with the suffix csv.
  Ejecutar(QStringLiteral("soffice"),
           {QStringLiteral("-env:UserInstallation=file://") + dir_.filePath(QStringLiteral("lo")),
            QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("csv"),
            QStringLiteral("--outdir"), dir_.path(), libro});
  const QStringList lineas =
      QString::fromUtf8(Leer(dir_.filePath(QFileInfo(libro).completeBaseName() + ".csv")))
          .split(QStringLiteral("\n"), Qt::SkipEmptyParts);
  // One line per record plus the header line.
  ASSERT_EQ(lineas.size(), Maestro().RecordCount() + 1);
  // The chosen list was NUM_CUOT, COD_CONC, SEC_CONC, COD_EMPL. Index 1, COD_CONC, was sent back,
  // which leaves NUM_CUOT, SEC_CONC, COD_EMPL, shown here as labels or codes.
  EXPECT_EQ(lineas[0].trimmed(), QStringLiteral("Cuotas,SEC_CONC,Empleado"));
  data::SClientDataSet& m = Maestro();
  // The employee code goes through an integer, so the expected text has digits only, without a
  // decimal part or an exponent.
  const QString primera = QStringLiteral("%1,%2,%3").arg(
      m.RowValue(0, m.FieldByName("NUM_CUOT")).toString(),
      m.RowValue(0, m.FieldByName("SEC_CONC")).toString(),
      QString::number(m.RowValue(0, m.FieldByName("COD_EMPL")).toLongLong()));
  EXPECT_EQ(lineas[1].trimmed(), primera);
}

TEST_F(ExportWindow, DetailExportRunsTheDetailStatementForTheMainConditions) {
  auto& w = Consultada();
  auto* lista = new kit::TZDatasetToExportList(&w);
  // The export finds the detail datasets through this global pointer. While it is set, the export
  // first asks which source to use.
  kit::gExportarConDetalle = lista;
  data::SClientDataSet detalle;
  detalle.setObjectName(QStringLiteral("CdsContratos"));
  detalle.SetProviderName(QStringLiteral("DtsPTemporal"));
  detalle.SetRemoteServer(w.DCOMCnction());
  int preparado = 0;
  // The statement already has a WHERE of its own, so the main conditions have to be joined to it
  // with AND, as checked below.
  const QString sentencia = QStringLiteral(
      "SELECT COD_EMPR, COD_EMPL, NRO_CONT, EST_CONT FROM NM_CONTR WHERE EST_CONT IS NOT NULL");
  lista->Add(QStringLiteral("Contratos"), sentencia, &detalle,
             [&](kit::TZDatasetToExport&) { ++preparado; });
  // An entry without a dataset, kept for the last part of the test, where choosing it has to be
  // refused.
  lista->Add(QStringLiteral("Sin dataset"), sentencia, nullptr);
  // Statement and row count of the main dataset are kept to show later that exporting a detail
  // does not touch it.
  const QString principal = Maestro().CommandText();
  const int filas = Maestro().RecordCount();

  // Cancelling the choice exports nothing.
  Dialogos().Cancel();
  Accion(w, "ExportaraExcel1")->trigger();
  EXPECT_EQ(Dialogos().Texts(ScriptedDialogs::Kind::Modal), QStringList{"DlgInputOption"});
  // The callback of the detail entry does not run for a cancelled choice, and the list of modal
  // dialogs above shows that the column chooser did not open.
  EXPECT_EQ(preparado, 0);

  // Queues the answer to the source dialog. Option 1 is the first entry added to the list and
  // option 2 the second. `opcion` is captured by value because the handler runs after this lambda
  // has returned.
  const auto escoger = [&](int opcion) {
    Dialogos().Drive([opcion](QDialog& d) {
      EXPECT_EQ(d.windowTitle(), QStringLiteral("Exportar a Excel"));
      d.findChild<QRadioButton*>(QStringLiteral("RbOpcion%1").arg(opcion))->setChecked(true);
      return int(kit::mrOk);
    });
  };
  Dialogos().Clear();
  escoger(1);
  QStringList ofrecidos;
  // The second handler in the queue answers the second dialog, the column chooser. Cancelling it
  // is enough here, as the detail statement has been run by then.
  Dialogos().Drive([&](QDialog& d) {
    ofrecidos = static_cast<framework::TFrmExcelex&>(d).LstCdgDatos()->Codigos();
    return int(kit::mrCancel);
  });
  Accion(w, "ExportaraExcel1")->trigger();
  ASSERT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(preparado, 1);
  // mid(6) drops "WHERE " from the main conditions: "WHERE A = 1" leaves "A = 1", so the detail
  // statement would end in "\nAND A = 1\n".
  EXPECT_EQ(detalle.CommandText(), sentencia + QStringLiteral("\nAND ") +
                                       framework::PartesConsulta(principal).where.mid(6) +
                                       QStringLiteral("\n"));
  EXPECT_TRUE(detalle.Active());
  EXPECT_GT(detalle.RecordCount(), 0);
  EXPECT_EQ(ofrecidos, (QStringList{"COD_EMPR", "COD_EMPL", "NRO_CONT", "EST_CONT"}));
  // The detail statement went to its own dataset; neither the window's export statement nor the
  // main dataset was changed by it.
  EXPECT_TRUE(w.SqlExcel().isEmpty());
  EXPECT_EQ(Maestro().CommandText(), principal);
  EXPECT_EQ(Maestro().RecordCount(), filas);

  Dialogos().Clear();
  escoger(2);
  Accion(w, "ExportaraExcel1")->trigger();
  EXPECT_EQ(Unir(Errores()), "Debe establecer un dataset de detalle válido para exportar.");
  // The pointer is global and outlives this test, so it is cleared before the list it points to is
  // deleted.
  kit::gExportarConDetalle = nullptr;
  delete lista;
}

TEST_F(ExportWindow, StatementExportMessagesLeaveTheWindowAsItWas) {
  auto& w = Consultada();
  const QString principal = Maestro().CommandText();
  const int filas = Maestro().RecordCount();
  const QString prefijo = QStringLiteral("Error al Exportar a Excel: ");
  // Each statement stops the export at a different check: a binary column, a column the main
  // dataset lacks, no rows (1=0 is never true), and a column the server does not know.
  const struct {
    const char* cabeza;
    const char* mensaje;  // empty: the server's own refusal
  } casos[] = {
      {"SELECT COD_EMPR, NOM_EMPR, BMP_REPO FROM GN_EMPRE",
       "La consulta tiene campos Binarios los cuales no pueden ser exportados a MS Excel.\r"
       "Valide por favor."},
      {"SELECT COD_EMPR, COD_EMPL, NRO_CONT, FEC_INGR FROM NM_CONTR",
       "La estructura de Dataset de exportación no es igual al Dataset principal. Valide por "
       "favor."},
      {"SELECT COD_EMPR, COD_EMPL, NRO_CONT FROM (SELECT COD_EMPR, COD_EMPL, NRO_CONT FROM "
       "NM_DESDO WHERE 1=0) T",
       "No se han encontrado registros para exportar."},
      {"SELECT NO_EXISTE FROM NM_DESDO", ""},
  };
  for (const auto& c : casos) {
    Dialogos().Clear();
    // With a statement set here, the export reads its rows through the temporary dataset instead
    // of taking those of the main one.
    w.SetSqlExcel(QString::fromUtf8(c.cabeza));
    Accion(w, "ExportaraExcel1")->trigger();
    // Fatal, because the last case reads Errores()[0]; the messages were cleared at the start of
    // each turn, so one means one per case.
    ASSERT_EQ(Mensajes().size(), 1) << c.cabeza;
    // An empty text selects the looser check below: the server words its own refusal, so only the
    // prefix and the name of the unknown column are compared.
    if (*c.mensaje)
      // The message box shows the carriage return as a line break.
      EXPECT_EQ(Unir(Errores()),
                Unir({prefijo + QString::fromUtf8(c.mensaje).replace(u'\r', u'\n')}));
    else
      EXPECT_TRUE(Errores()[0].startsWith(prefijo) && Errores()[0].contains("NO_EXISTE"))
          << Unir(Errores());
    // After a refusal the statement stays set, the temporary dataset is closed, the main dataset
    // is as before and no chooser was opened.
    EXPECT_EQ(w.SqlExcel(), QString::fromUtf8(c.cabeza));
    EXPECT_FALSE(w.CdsTmpExpExcel()->Active()) << c.cabeza;
    EXPECT_EQ(Maestro().CommandText(), principal);
    EXPECT_EQ(Maestro().RecordCount(), filas);
    EXPECT_TRUE(Dialogos().Texts(ScriptedDialogs::Kind::Modal).isEmpty()) << c.cabeza;
  }

  // A statement the main dataset's fields cover reaches the chooser with the main labels.
  Dialogos().Clear();
  Maestro().FieldByName(QStringLiteral("NUM_CUOT"))->SetDisplayLabel(QStringLiteral("Cuotas"));
  w.SetSqlExcel(QStringLiteral("SELECT COD_EMPR, COD_EMPL, NUM_CUOT FROM NM_DESDO"));
  QStringList etiquetas;
  int exportadas = 0;
  Dialogos().Drive([&](QDialog& d) {
    auto& chooser = static_cast<framework::TFrmExcelex&>(d);
    etiquetas = chooser.LstCdgDatos()->Items();
    // Counted while the chooser is open, since the temporary dataset is closed again by the time
    // the export returns.
    exportadas = w.CdsTmpExpExcel()->RecordCount();
    EXPECT_EQ(w.CdsTmpExpExcel()->objectName(), QStringLiteral("ZZaRadid"));
    return int(kit::mrCancel);
  });
  Accion(w, "ExportaraExcel1")->trigger();
  EXPECT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  // The label was set on the main dataset's field, yet it shows for the column of the temporary
  // one; the columns without a label keep their codes.
  EXPECT_EQ(etiquetas, (QStringList{"COD_EMPR", "COD_EMPL", "Cuotas"}));
  EXPECT_EQ(exportadas, filas);
  EXPECT_FALSE(w.CdsTmpExpExcel()->Active());
}

TEST_F(ExportWindow, DesktopDatabaseReadBackBySqlite3) {
  auto& w = Consultada();
  const QString archivo = dir_.filePath(QStringLiteral("deducciones.db"));
  QString titulo;
  Dialogos().Drive([&](QDialog& d) {
    auto& chooser = static_cast<framework::TFrmExcelex&>(d);
    titulo = chooser.windowTitle();
    // An order unlike that of the dataset, so the table definition read back below proves that the
    // columns follow the choice.
    Elegir(chooser, {"FEC_PROC", "COD_EMPL", "NUM_CUOT", "NRO_CONT"});
    return int(kit::mrOk);
  });
  Dialogos().AnswerFile(archivo);
  QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("spAccessExport")), Qt::LeftButton);
  ASSERT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(titulo, QStringLiteral("Zentia HCM - Exportar MS Access"));
  // The file is chosen in the exports' save dialog.
  EXPECT_EQ(Dialogos().Prompts().back().kind, ScriptedDialogs::Kind::SaveFile);
  EXPECT_EQ(Dialogos().Prompts().back().caption, QStringLiteral("Zentia - Exportar "));
  // The table bears the name of the main table. Dates and the contract number are stored as TEXT,
  // the two numeric columns as REAL.
  EXPECT_EQ(Ejecutar(QStringLiteral("sqlite3"),
                     {archivo, QStringLiteral("SELECT group_concat(name || ' ' || type, ', ') FROM "
                                              "pragma_table_info('NM_DESDO')")})
                .trimmed(),
            QStringLiteral("FEC_PROC TEXT, COD_EMPL REAL, NUM_CUOT REAL, NRO_CONT TEXT"));
  // The numbers are formatted on both sides to the same pattern, so that REAL values compare as
  // text: 1001.0 reads "1001" and 2.5 reads "2.5000". Ordering by rowid gives the order of
  // insertion, which has to match the order of the view.
  const QStringList leidas =
      Ejecutar(QStringLiteral("sqlite3"),
               {QStringLiteral("-separator"), QStringLiteral("|"), archivo,
                QStringLiteral("SELECT FEC_PROC, printf('%d', COD_EMPL), printf('%.4f', NUM_CUOT), "
                               "NRO_CONT FROM NM_DESDO ORDER BY rowid")})
          .split(u'\n', Qt::SkipEmptyParts);
  data::SClientDataSet& m = Maestro();
  // Fatal, since the loop indexes the lines by row.
  ASSERT_EQ(leidas.size(), m.RecordCount());
  for (int r = 0; r < m.ViewCount(); ++r) {
    const QString esperada = QStringLiteral("%1|%2|%3|%4").arg(
        rtl::EncodeIsoDateTime(m.RowValue(r, m.FieldByName("FEC_PROC")).value<rtl::TDateTime>()),
        QString::number(m.RowValue(r, m.FieldByName("COD_EMPL")).toLongLong()),
        QString::number(m.RowValue(r, m.FieldByName("NUM_CUOT")).toDouble(), 'f', 4),
        m.RowValue(r, m.FieldByName("NRO_CONT")).toString());
    // Stops at the first row that differs rather than reporting one failure for each row.
    ASSERT_EQ(leidas[r], esperada) << r;
  }

  // A folder that cannot be made (inside a plain file): the reason is shown, the file stays.
  Dialogos().Clear();
  Dialogos().Drive([&](QDialog& d) {
    Elegir(static_cast<framework::TFrmExcelex&>(d), {"COD_EMPL"});
    return int(kit::mrOk);
  });
  Dialogos().AnswerFile(archivo + QStringLiteral("/sub/otra.db"));
  QTest::mouseClick(w.findChild<QWidget*>(QStringLiteral("spAccessExport")), Qt::LeftButton);
  ASSERT_EQ(Errores().size(), 1);
  EXPECT_TRUE(Errores()[0].startsWith(QStringLiteral("No se pudo crear la carpeta ")))
      << Unir(Errores());
  // The first export's rows are still all there, so the failed one neither emptied nor replaced
  // the earlier file.
  EXPECT_EQ(Ejecutar(QStringLiteral("sqlite3"), {archivo, QStringLiteral("SELECT count(*) FROM NM_DESDO")})
                .trimmed(),
            QString::number(m.RecordCount()));
}

TEST_F(ExportWindow, TextAndXmlOfTheLoadedRows) {
  auto& w = Consultada();
  data::SClientDataSet& m = Maestro();
  // The export has to walk all the rows; starting from record 5 shows that it returns to the
  // record the user was on.
  m.SetRecNo(5);
  const QString texto = dir_.filePath(QStringLiteral("deducciones.txt"));
  Dialogos().AnswerFile(texto);
  Accion(w, "Texto1")->trigger();
  ASSERT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(m.RecNo(), 5);
  // Splitting at the line ends gives one part more than there are rows, the last one empty: three
  // rows give four parts.
  const QStringList lineas = QString::fromUtf8(Leer(texto)).split(QStringLiteral("\r\n"));
  ASSERT_EQ(lineas.size(), m.RecordCount() + 1);  // every line ends with CR LF
  EXPECT_TRUE(lineas.last().isEmpty());
  // A user of type "D" is no auditor: the audit columns go when the query by example writes
  // upper case (the field names are upper case), and stay otherwise.
  QStringList primera;
  // AsString reads the current record, so the cursor goes to the first row to build the expected
  // first line. This comes after the check that the export kept record 5.
  m.First();
  for (data::TField* f : framework::CamposTexto(m, false, w.DBQbe1()->SQLUpperCase()))
    primera << f->AsString();
  EXPECT_EQ(lineas[0], primera.join(u'\t'));
  // Fatal, because back() needs an element. The last progress shown must have reached its total,
  // one step per record.
  ASSERT_FALSE(Dialogos().Progresses().empty());
  EXPECT_EQ(Dialogos().Progresses().back().total, m.RecordCount());
  EXPECT_EQ(Dialogos().Progresses().back().last, m.RecordCount());

  const QString xml = dir_.filePath(QStringLiteral("deducciones.xml"));
  Dialogos().AnswerFile(xml);
  Accion(w, "MnuIExportXML")->trigger();
  data::SClientDataSet leido;
  leido.LoadFromFile(xml);
  ASSERT_EQ(leido.RecordCount(), m.RecordCount());
  // Samples rows 0, 97, 194 and so on, with every field of each, which keeps the comparison short
  // on a large dataset. Fields are paired by position, so their order in the file counts too.
  for (int r = 0; r < m.ViewCount(); r += 97)
    for (int f = 0; f < m.FieldCount(); ++f)
      EXPECT_EQ(leido.RowValue(r, leido.Fields(f)), m.RowValue(r, m.Fields(f))) << r << " " << f;

  // A cancel leaves no file and says nothing.
  Dialogos().Clear();
  const QString cancelado = dir_.filePath(QStringLiteral("cancelado.txt"));
  Dialogos().AnswerFile(cancelado);
  // The file name is answered as usual and the cancel comes from the progress window, so the
  // export is stopped after it has begun.
  Dialogos().CancelProgressAt(1);
  Accion(w, "Texto1")->trigger();
  EXPECT_TRUE(Mensajes().isEmpty());
  EXPECT_FALSE(QFileInfo::exists(cancelado));
}

}  // namespace
