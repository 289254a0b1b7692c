// The exports' rules without the window: the statements of the Excel sources, the columns the
// chooser offers, the text export's columns and line format, the XML packet read back, and
// what a full disk, an unwritable folder and a cancel leave at the target.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/ScExcelExport.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/ExcelExportSources.h"
#include "src/framework/ExportTarget.h"
#include "src/framework/TextExport.h"
#include "src/framework/XmlExport.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using namespace framework;

// A file that cannot be opened reads as a marker text and not as empty bytes, so the tests can
// tell a missing file from one written with no rows.
QByteArray Leer(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<no existe>");
}

// Plants the older file whose survival the failure tests check. The bytes reach the disk when `f`
// is destroyed at the end. A failed assertion leaves only this helper; the calling test goes on.
void Guardar(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// ---- statements of the Excel sources ----

struct Partes {
  const char* sentencia;
  const char* where;
  const char* orderBy;
};

TEST(ExcelStatements, WhereAndOrderByParts) {
  // The second case has lower-case keywords, a line break and several blanks inside "order   by",
  // and the parts come back spelled as in the source. In the last one the ORDER BY within the
  // parentheses and the WHERE within the quotes do not split the statement, so its whole condition
  // stays one part.
  const Partes casos[] = {
      {"SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 ORDER BY COD_EMPL", "WHERE COD_EMPR = 3",
       "ORDER BY COD_EMPL"},
      {"select * from nm_desdo where cod_empr = 3\norder   by cod_empl", "where cod_empr = 3",
       "order   by cod_empl"},
      {"SELECT * FROM NM_DESDO ORDER BY COD_EMPL", "", "ORDER BY COD_EMPL"},
      {"SELECT * FROM NM_DESDO", "", ""},
      {"SELECT * FROM NM_DESDO WHERE COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE TIP_CONC = "
       "'D' ORDER BY 1) AND NRO_CONT <> 'WHERE'",
       "WHERE COD_CONC IN (SELECT COD_CONC FROM NM_CONCE WHERE TIP_CONC = 'D' ORDER BY 1) AND "
       "NRO_CONT <> 'WHERE'",
       ""},
  };
  for (const Partes& c : casos) {
    const TPartesConsulta p = PartesConsulta(QString::fromLatin1(c.sentencia));
    EXPECT_EQ(p.where, QString::fromLatin1(c.where)) << c.sentencia;
    EXPECT_EQ(p.orderBy, QString::fromLatin1(c.orderBy)) << c.sentencia;
  }
}

TEST(ExcelStatements, DetailStatementTakesTheMainConditions) {
  // The main query's WHERE is joined to the detail as AND when the detail has a WHERE of its own,
  // and kept as WHERE when it has none. Its ORDER BY goes on a line after that. Both line breaks
  // are written even when the main query gives neither part, as the last case expects.
  const QString principal = QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 ORDER BY COD_EMPL");
  EXPECT_EQ(SentenciaDetalle(QStringLiteral("SELECT * FROM NM_CONTR WHERE EST_CONT = 'A'"), principal),
            QStringLiteral("SELECT * FROM NM_CONTR WHERE EST_CONT = 'A'\nAND COD_EMPR = 3\nORDER BY COD_EMPL"));
  EXPECT_EQ(SentenciaDetalle(QStringLiteral("SELECT * FROM NM_CONTR"), principal),
            QStringLiteral("SELECT * FROM NM_CONTR\nWHERE COD_EMPR = 3\nORDER BY COD_EMPL"));
  // A WHERE only inside a sub-query of the detail is not its own.
  EXPECT_EQ(SentenciaDetalle(QStringLiteral("SELECT * FROM (SELECT * FROM NM_CONTR WHERE 1=1) C"),
                             principal),
            QStringLiteral("SELECT * FROM (SELECT * FROM NM_CONTR WHERE 1=1) C\nWHERE COD_EMPR = 3\n"
                           "ORDER BY COD_EMPL"));
  // A main query without WHERE gives none.
  EXPECT_EQ(SentenciaDetalle(QStringLiteral("SELECT * FROM NM_CONTR WHERE EST_CONT = 'A'"),
                             QStringLiteral("SELECT * FROM NM_DESDO")),
            QStringLiteral("SELECT * FROM NM_CONTR WHERE EST_CONT = 'A'\n\n"));
}

TEST(ExcelStatements, StructureAndDataPasses) {
  const QString cabeza = QStringLiteral("SELECT COD_EMPL, NRO_CONT FROM NM_CONTR");
  const TPartesConsulta p =
      PartesConsulta(QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 ORDER BY COD_EMPL"));
  // The structure pass adds a condition that is never true, so the server describes the columns
  // without sending rows. It has to stand between the conditions and the ORDER BY to remain valid
  // SQL.
  EXPECT_EQ(SentenciaEstructura(cabeza, p),
            QStringLiteral("SELECT COD_EMPL, NRO_CONT FROM NM_CONTR WHERE COD_EMPR = 3\n AND 1=0 "
                           "ORDER BY COD_EMPL"));
  EXPECT_EQ(SentenciaDatos(cabeza, p), QStringLiteral("SELECT COD_EMPL, NRO_CONT FROM NM_CONTR "
                                                      "WHERE COD_EMPR = 3\nORDER BY COD_EMPL"));
  // The company opened empty: its "AND 1=0" goes in the data pass, in any letter case.
  const TPartesConsulta vacia =
      PartesConsulta(QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 3 and  1 = 0"));
  // The removed text is "and  1 = 0", with its own letter case and blanks. The line break stays at
  // the end although no ORDER BY follows it.
  EXPECT_EQ(SentenciaDatos(cabeza, vacia), cabeza + QStringLiteral(" WHERE COD_EMPR = 3\n"));
  // Only the false condition goes; 1=1 looks much like it and stays.
  EXPECT_EQ(QuitarSinFilas(QStringLiteral("WHERE 1=1 AND 1=0")), QStringLiteral("WHERE 1=1"));
  // "1=01" begins with "1=0", so a match that ignored the following digit would cut the condition
  // and leave a stray 1 behind.
  EXPECT_EQ(QuitarSinFilas(QStringLiteral("WHERE COD_EMPR = 3 AND 1=01")),
            QStringLiteral("WHERE COD_EMPR = 3 AND 1=01"));
  // Without a WHERE part both passes are still statements.
  const TPartesConsulta sinWhere = PartesConsulta(QStringLiteral("SELECT * FROM NM_DESDO ORDER BY 1"));
  // With no conditions to extend, the false condition brings its own WHERE; an AND here would make
  // the statement invalid. The blank before the line break comes from the absent part.
  EXPECT_EQ(SentenciaEstructura(cabeza, sinWhere), cabeza + QStringLiteral(" \n WHERE 1=0 ORDER BY 1"));
  EXPECT_EQ(SentenciaDatos(cabeza, sinWhere), cabeza + QStringLiteral(" \nORDER BY 1"));
}

TEST(ExcelStatements, WithoutSourceDatasetTheExportSaysSo) {
  QString sql = QStringLiteral("SELECT COD_EMPL FROM NM_CONTR");
  TContextoExcel c;
  // Fails the test if it is ever called: the missing dataset has to be noticed before the user is
  // asked for columns.
  c.elegirColumnas = [](data::TDataSet&) { ADD_FAILURE() << "chooser shown"; };
  try {
    ExportarExcel(sql, c);
    ADD_FAILURE() << "no error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), QStringLiteral("Debe establecer un dataset válido para exportar."));
  }
  // A refused export hands the caller's statement back unchanged.
  EXPECT_EQ(sql, QStringLiteral("SELECT COD_EMPL FROM NM_CONTR"));
}

// ---- the columns offered and written ----

std::unique_ptr<data::TClientDataSet> Campos(bool mayusculas) {
  // One field for each rule of the two column lists: audit, plain data, memo, blob, graphic,
  // hidden and calculated. No rows are created, since the rules look only at the field
  // definitions.
  auto ds = std::make_unique<data::TClientDataSet>();
  ds->setObjectName(QStringLiteral("QryPrueba"));
  // Only the three audit names go through here; the other fields keep their spelling whatever
  // `mayusculas` says.
  const auto nombre = [&](const char* n) {
    return mayusculas ? QString::fromLatin1(n).toUpper() : QString::fromLatin1(n);
  };
  ds->AddField(nombre("act_usua"), data::ftString, 8)->SetDisplayLabel(QStringLiteral("Usuario"));
  ds->AddField(QStringLiteral("COD_EMPL"), data::ftInteger)->SetDisplayLabel(QStringLiteral("Empleado"));
  ds->AddField(QStringLiteral("OBS"), data::ftMemo)->SetDisplayLabel(QStringLiteral("Observación"));
  ds->AddField(QStringLiteral("FOTO"), data::ftBlob);
  ds->AddField(QStringLiteral("LOGO"), data::ftGraphic);
  ds->AddField(QStringLiteral("OCULTO"), data::ftInteger)->SetVisible(false);
  ds->AddField(QStringLiteral("DtfNombre"), data::ftString, 20, data::fkCalculated);
  ds->AddField(nombre("act_hora"), data::ftDateTime);
  ds->AddField(nombre("act_esta"), data::ftString, 1);
  return ds;
}

QStringList Nombres(const QList<TCampoOfrecido>& campos) {
  QStringList n;
  for (const auto& c : campos) n << c.nombre;
  return n;
}

TEST(ExportColumns, OfferedByUserType) {
  const auto ds = Campos(true);
  const QStringList sinAuditoria = {"COD_EMPL", "OBS", "LOGO", "DtfNombre"};
  // Types C and D lose the three audit columns, while type A below keeps them. FOTO, a blob, and
  // OCULTO, not visible, are missing from every list, though the graphic LOGO is offered. The
  // order is that of the dataset.
  EXPECT_EQ(Nombres(CamposOfrecidos(*ds, QStringLiteral("C"), false)), sinAuditoria);
  EXPECT_EQ(Nombres(CamposOfrecidos(*ds, QStringLiteral("D"), false)), sinAuditoria);
  EXPECT_EQ(Nombres(CamposOfrecidos(*ds, QStringLiteral("A"), false)),
            (QStringList{"ACT_USUA", "COD_EMPL", "OBS", "LOGO", "DtfNombre", "ACT_HORA", "ACT_ESTA"}));
  // The desktop database takes data fields only.
  EXPECT_EQ(Nombres(CamposOfrecidos(*ds, QStringLiteral("D"), true)),
            (QStringList{"COD_EMPL", "OBS", "LOGO"}));
  // The label is the field's display label: COD_EMPL is the first one offered, and it was labelled
  // "Empleado".
  EXPECT_EQ(CamposOfrecidos(*ds, QStringLiteral("D"), false).first().etiqueta,
            QStringLiteral("Empleado"));
}

TEST(ExportColumns, TextAuditColumnsComparedExactly) {
  // For a non-auditor the lower-case audit names are left out under either setting, and the
  // upper-case ones only when the upper-case setting is on. The cases pair both spellings with
  // both settings so that a comparison made case-insensitive would fail the second one.
  struct Caso {
    bool mayusculasEnCampos, auditor, mayusculasQbe, conAuditoria;
  } casos[] = {
      {false, false, false, false},  // act_usua, non-auditor: left out
      {true, false, false, true},    // ACT_USUA with the upper-case setting off: written
      {true, false, true, false},    // ... and on: left out
      {false, false, true, false},
      {true, true, false, true},  // auditors get every data field
      {false, true, true, true},
  };
  for (const Caso& c : casos) {
    const auto ds = Campos(c.mayusculasEnCampos);
    QStringList nombres;
    // Upper-cased only for the comparison, so that one expected list serves both spellings of the
    // audit fields.
    for (const data::TField* f : CamposTexto(*ds, c.auditor, c.mayusculasQbe))
      nombres << f->FieldName().toUpper();
    // Unlike the chooser's lists, this one keeps the blob FOTO and the hidden OCULTO; of the
    // fields without audit names, only the calculated DtfNombre is left out.
    QStringList esperados = {"COD_EMPL", "OBS", "FOTO", "LOGO", "OCULTO"};
    if (c.conAuditoria) esperados = QStringList{"ACT_USUA"} + esperados + QStringList{"ACT_HORA", "ACT_ESTA"};
    EXPECT_EQ(nombres, esperados) << c.mayusculasEnCampos << c.auditor << c.mayusculasQbe;
  }
}

// ---- the text file ----

std::unique_ptr<data::TClientDataSet> Textos() {
  auto ds = std::make_unique<data::TClientDataSet>();
  ds->setObjectName(QStringLiteral("QryTextos"));
  ds->AddField(QStringLiteral("COD"), data::ftInteger);
  ds->AddField(QStringLiteral("NOMBRE"), data::ftString, 40);
  ds->AddField(QStringLiteral("NOTA"), data::ftMemo);
  ds->AddField(QStringLiteral("DtfCalc"), data::ftString, 10, data::fkCalculated);
  ds->CreateDataSet();
  // The rows hold what could upset the line format: a tab, a CR LF, a backslash, nulls and a
  // closing line feed. Each gives three values for four fields, because DtfCalc is calculated.
  ds->AppendRecord({1, QStringLiteral("Pérez\tJuan"), QStringLiteral("línea 1\r\nlínea 2")});
  ds->AppendRecord({2, QStringLiteral("C:\\Zentia"), QVariant()});
  ds->AppendRecord({3, QVariant(), QStringLiteral("fin\n")});
  return ds;
}

TEST(TextExport, FileByteForByte) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("deducciones.txt"));
  auto ds = Textos();
  ds->RecNo();
  // Moved off the first row so that the check after the export can tell a restored position from a
  // cursor left at either end.
  ds->SetRecNo(2);
  ExportarTexto(path, *ds, CamposTexto(*ds, true, false), nullptr);
  // Real tabs and CR LF pairs only separate, so those inside a value are written as a backslash
  // and a letter: the tab between Pérez and Juan becomes \t. The backslash of C:\Zentia is
  // doubled, so it cannot be read as the start of such a pair. A null leaves nothing between its
  // separators, and é takes two bytes, c3 a9, in UTF-8.
  EXPECT_EQ(Leer(path), QByteArray("1\tP\xc3\xa9rez\\tJuan\tl\xc3\xadnea 1\\r\\nl\xc3\xadnea 2\r\n"
                                   "2\tC:\\\\Zentia\t\r\n"
                                   "3\t\tfin\\n\r\n"));
  EXPECT_EQ(ds->RecNo(), 2);  // the row that was current stays current
  // Hidden files are listed too, so a temporary file left beside the target would show up.
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"deducciones.txt"});

  ds->EmptyDataSet();
  ExportarTexto(path, *ds, CamposTexto(*ds, true, false), nullptr);
  EXPECT_EQ(Leer(path), QByteArray());  // no rows, no header: an empty file
}

// ---- the XML packet ----

TEST(XmlExport, PacketLoadsBackToTheSameRows) {
  QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("deducciones.xml"));
  auto ds = Textos();
  // Makes the three appended rows the base of the dataset. Without this they would count as
  // pending inserts and the final count of 2 would no longer stand for the two edits.
  ds->MergeChangeLog();
  ds->First();
  ds->Edit();
  // These characters are markup in XML, so the packet loads back to the same text only if they are
  // escaped.
  ds->FieldByName(QStringLiteral("NOMBRE"))->SetAsString(QStringLiteral("Editado <&>"));
  ds->Post();
  // A row still being typed is posted first, as the text export does: the file holds it.
  ds->Next();
  ds->Edit();
  ds->FieldByName(QStringLiteral("NOMBRE"))->SetAsString(QStringLiteral("Sin grabar"));
  ExportarXml(path, *ds, nullptr);
  EXPECT_EQ(ds->State(), data::dsBrowse);
  data::SClientDataSet leido;
  leido.LoadFromFile(path);
  // Stops on a different count, because the loop below reads the loaded rows by the source's row
  // numbers.
  ASSERT_EQ(leido.RecordCount(), ds->RecordCount());
  EXPECT_EQ(leido.FieldNames(), (QStringList{"COD", "NOMBRE", "NOTA"}));
  for (int r = 0; r < ds->ViewCount(); ++r)
    for (const char* campo : {"COD", "NOMBRE", "NOTA"})
      EXPECT_EQ(leido.RowValue(r, leido.FieldByName(QString::fromLatin1(campo))),
                ds->RowValue(r, ds->FieldByName(QString::fromLatin1(campo))))
          << r << campo;
  // RowValue counts rows from 0, so row 1 is the second one, the row that was still in edit when
  // the export began.
  EXPECT_EQ(leido.RowValue(1, leido.FieldByName(QStringLiteral("NOMBRE"))).toString(),
            QStringLiteral("Sin grabar"));
  // One change for the first row, posted by the test, and one for the second, posted by the
  // export.
  EXPECT_EQ(leido.ChangeCount(), 2);  // the pending changes travel with the packet
}

// ---- failures and cancels leave the older file whole ----

// A device that takes `capacity` bytes and then fails as a full disk does.
class DiscoLleno : public QBuffer {
 public:
  explicit DiscoLleno(qint64 capacity) : capacity_(capacity) {}

 protected:
  // A write that would pass the limit is refused whole: with 4000 of 4096 bytes held, 96 more are
  // taken and 97 fail. The result -1 is how a QIODevice reports an error, and the text set here is
  // the one the export has to repeat in its message.
  qint64 writeData(const char* data, qint64 len) override {
    if (size() + len > capacity_) {
      setErrorString(QStringLiteral("No queda espacio en el dispositivo"));
      return -1;
    }
    return QBuffer::writeData(data, len);
  }

 private:
  qint64 capacity_;
};

// Every test gets a temporary folder of its own, so a listing of it shows exactly what the export
// left there. Exportar runs either format through one call, which lets the tests loop over both.
class ExportFailures : public ::testing::Test {
 protected:
  // The opener is reached by reference and outlives the test. Left in place, it would send later
  // exports to the small device instead of their files.
  void TearDown() override { AbrirDestinoExportacion() = nullptr; }

  std::unique_ptr<data::TClientDataSet> Muchas(int filas) {
    auto ds = std::make_unique<data::TClientDataSet>();
    ds->AddField(QStringLiteral("COD"), data::ftInteger);
    ds->AddField(QStringLiteral("NOMBRE"), data::ftString, 40);
    ds->CreateDataSet();
    for (int i = 0; i < filas; ++i) ds->AppendRecord({i, QStringLiteral("fila %1").arg(i)});
    return ds;
  }
  // Runs one export of `kind` to `path` the way the window does.
  void Exportar(TTipoExportacion tipo, const QString& path, data::TDataSet& ds,
                kit::TProgress* progreso = nullptr) {
    // The auditor flag is on, so every data field is written and the row count alone decides how
    // large the file is.
    if (tipo == TTipoExportacion::Texto)
      ExportarTexto(path, ds, CamposTexto(ds, true, false), progreso);
    else
      ExportarXml(path, ds, progreso);
  }
  QTemporaryDir dir_;
};

TEST_F(ExportFailures, FullDiskLeavesTheOlderFileWhole) {
  for (TTipoExportacion tipo : {TTipoExportacion::Texto, TTipoExportacion::Xml}) {
    const QString path = dir_.filePath(QStringLiteral("salida"));
    Guardar(path, "anterior");
    AbrirDestinoExportacion() = [](const QString&) {
      auto d = std::make_unique<DiscoLleno>(4096);
      // The device is handed over already open for writing.
      d->open(QIODevice::WriteOnly);
      return d;
    };
    // Enough to overflow the 4096 bytes in the middle of the rows: the shortest text line, "0", a
    // tab, "fila 0" and CR LF, has 10 bytes, so 3000 rows need at least 30000.
    auto ds = Muchas(3000);
    try {
      Exportar(tipo, path, *ds);
      ADD_FAILURE() << "sin error";
    } catch (const rtl::EInOutError& e) {
      // The whole message is compared, so the device's own error text and the target's path must
      // both reach the user.
      EXPECT_EQ(e.Message(),
                QStringLiteral("No se pudo escribir el archivo %1: No queda espacio en el "
                               "dispositivo. No se guardó nada y el archivo que había quedó como "
                               "estaba.")
                    .arg(path));
    }
    EXPECT_EQ(Leer(path), QByteArray("anterior"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"salida"});
  }
}

TEST_F(ExportFailures, FolderThatCannotBeWritten) {
  // A folder inside a plain file cannot be made, not even by root.
  Guardar(dir_.filePath(QStringLiteral("archivo")), "x");
  const QString path = dir_.filePath(QStringLiteral("archivo/sub/salida.txt"));
  auto ds = Muchas(3);
  for (TTipoExportacion tipo : {TTipoExportacion::Texto, TTipoExportacion::Xml}) {
    try {
      Exportar(tipo, path, *ds);
      ADD_FAILURE() << "sin error";
    } catch (const rtl::EInOutError& e) {
      // Only the start and the end are compared; the folder and the reason in between are left
      // open.
      EXPECT_TRUE(e.Message().startsWith(QStringLiteral("No se pudo crear la carpeta ")))
          << e.Message().toStdString();
      EXPECT_TRUE(e.Message().endsWith(QStringLiteral("No se guardó nada y el archivo que había "
                                                      "quedó como estaba.")));
    }
  }
}

TEST_F(ExportFailures, CancelLeavesNoHalfFile) {
  // Has to exist before StartProgress, since it supplies the scripted cancel and records the
  // progress windows.
  testsupport::ScopedDialogs dialogs;
  for (TTipoExportacion tipo : {TTipoExportacion::Texto, TTipoExportacion::Xml}) {
    const QString path = dir_.filePath(QStringLiteral("salida"));
    Guardar(path, "anterior");
    auto ds = Muchas(tipo == TTipoExportacion::Texto ? 5000 : 60000);
    // Set anew in each round, before the progress starts, so that both formats are cancelled and
    // not just the first.
    dialogs->CancelProgressAt(1);
    auto progreso = kit::StartProgress(nullptr, QStringLiteral("Exportando"), QString(), ds->ViewCount());
    // A cancel leaves the export as EAbort, which callers can tell from the EInOutError of a
    // failed write.
    EXPECT_THROW(Exportar(tipo, path, *ds, progreso.get()), rtl::EAbort);
    EXPECT_EQ(Leer(path), QByteArray("anterior"));
    EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"salida"});
  }
  // Not cancelled, the progress ends on the row count.
  auto ds = Muchas(5000);
  auto progreso = kit::StartProgress(nullptr, QStringLiteral("Exportando"), QString(), 5000);
  Exportar(TTipoExportacion::Texto, dir_.filePath(QStringLiteral("salida")), *ds, progreso.get());
  EXPECT_EQ(dialogs->Progresses().back().last, 5000);
  // Each row ends in one CR LF and no value contains one, so the pairs count the rows. The older
  // file had none, which shows that it was replaced.
  EXPECT_EQ(Leer(dir_.filePath(QStringLiteral("salida"))).count("\r\n"), 5000);
}

TEST_F(ExportFailures, BeyondExcelsRowLimit) {
  const QString path = dir_.filePath(QStringLiteral("libro.xlsx"));
  Guardar(path, "anterior");
  auto ds = Muchas(0);
  // Kept off during the million appends so that attached controls are not notified for each row,
  // and turned on again before the export reads the dataset.
  ds->DisableControls();
  // One row too many: an Excel sheet has 1048576 rows and the titles take the first, which leaves
  // 1048575 for records.
  for (int i = 0; i < 1048576; ++i) ds->AppendRecord({i, QVariant()});
  ds->EnableControls();
  kit::TscExcelExport excel;
  excel.SetDataSet(ds.get());
  excel.SetFieldNames({QStringLiteral("COD")});
  excel.SetFileName(path);
  try {
    excel.ExportDataSet();
    ADD_FAILURE() << "sin error";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              QStringLiteral("La exportación tiene 1048576 registros; una hoja de Excel admite 1048575."));
  }
  // The refusal leaves the older workbook untouched, and the listing below shows that no partial
  // file stays beside it.
  EXPECT_EQ(Leer(path), QByteArray("anterior"));
  EXPECT_EQ(QDir(dir_.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"libro.xlsx"});
}

}  // namespace
