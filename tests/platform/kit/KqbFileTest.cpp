/*
 * Checks how saved queries are named, written and read back as .kqb files. KqbPath turns a caption
 * into a path inside the window's folder or throws; WriteKqb stores the conditions in section SQL
 * and the sort in section ORDER; ReadKqb restores both. The tests look at the result through
 * ReadKqb, through the separate ReadKqbFile and through the raw ini sections, so an error shared
 * by writer and reader would still show. Tests that touch the disk create a TempHome first.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QString>

#include "platform/kit/KqbFile.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "tests/platform/kit/KqbReader.h"
#include "tests/server/Printers.h"
#include "tests/support/TempHome.h"

namespace {

using namespace kit;

// A caption typed for a saved query, and the file it names or the refusal.
struct CaptionCase {
  const char* name;
  QString caption;
  // Doubles as the expected outcome. If a caption that should be refused were accepted, the path
  // would be compared with the bare folder and a slash, and would not match.
  QString file;  // relative to the folder; empty: refused
};

void PrintTo(const CaptionCase& c, std::ostream* os) { *os << c.name; }

// Only the end of the message is fixed here, because the test compares it with endsWith and
// accepts any text before it.
const QString kRefused = QStringLiteral(
    "no es válido: no puede comenzar con punto ni contener /, \\, .., & o caracteres de control.");

const CaptionCase kCaptions[] = {
    {"plain caption", "Cuotas altas", "Cuotas altas.kqb"},
    {"blanks at the ends dropped", "  Cuotas altas  ", "Cuotas altas.kqb"},
    {"accented caption", "Préstamos año", "Préstamos año.kqb"},
    {"parent folder", "../fuera", ""},
    {"parent folder alone", "..", ""},
    {"path separator", "sub/consulta", ""},
    {"backslash", "..\\..\\fuera", ""},
    {"hidden file", ".oculta", ""},
    {"accelerator mark", "Tom&Jerry", ""},
    {"control character", "linea\tdos", ""},
    {"empty caption", "   ", ""},
};

class Caption : public ::testing::TestWithParam<CaptionCase> {};

// Either branch can fail a case: the try branch when a bad caption gets a path, the catch branch
// when a good one is refused. A blank caption has a message of its own, which is accepted as well.
TEST_P(Caption, NamesAFileInsideTheFolderOrIsRefused) {
  const CaptionCase& c = GetParam();
  const QString folder = QStringLiteral("/datos/Consultas/TfrmZaRadid");
  try {
    const QString path = KqbPath(folder, c.caption);
    EXPECT_EQ(path, folder + u'/' + c.file);
    EXPECT_EQ(QFileInfo(path).absolutePath(), folder);
  } catch (const rtl::Exception& e) {
    EXPECT_TRUE(c.file.isEmpty()) << e.Message().toStdString();
    EXPECT_TRUE(e.Message().endsWith(kRefused) ||
                e.Message() == QStringLiteral("Escriba un nombre para la consulta."))
        << e.Message().toStdString();
  }
}

INSTANTIATE_TEST_SUITE_P(Kqb, Caption, ::testing::ValuesIn(kCaptions));

TEST(KqbFolder, IsTheWindowsFolderUnderConsultasInZentiaHome) {
  testsupport::TempHome home;
  // The folder carries the window's name with a T in front: frmZaRadid becomes TfrmZaRadid.
  EXPECT_EQ(KqbFolder("frmZaRadid"), home.file("Consultas/TfrmZaRadid"));
}

// A saved query whose conditions cover every kind, with an alias.
struct Stored {
  QbeField field;
  QString typed;
};

// Each row pairs a field type with a different way of typing a condition: a quote inside the text,
// a wildcard, a comparison, a list with its own alias, ranges and plain values.
const Stored kStored[] = {
    {{"NRO_CONT", "Nro. Contrato", data::ftFixedChar}, "O'NEIL"},
    {{"NOM_EMPL", "Nombre", data::ftString}, "JUAN%"},
    {{"COD_EMPL", "Identificación", data::ftFloat}, ">=71000000"},
    {{"COD_CONC", "Concepto", data::ftSmallint}, "EXPRD.COD_CONC IN (101,102)"},
    {{"SEC_CONC", "Secuencial", data::ftInteger}, "BETWEEN 1 AND 3"},
    {{"NUM_CUOT", "Cuotas", data::ftFloat}, "12"},
    {{"FEC_PROC", "Fecha Proceso", data::ftDateTime}, "2026/01/31"},
    {{"ACT_HORA", "Fecha", data::ftDateTime}, "BETWEEN 2026/01/01 AND 2026/01/31"},
};

TEST(KqbFile, WhatIsStoredReadsBackIntoTheSameConditionsAndSort) {
  testsupport::TempHome home;
  const QString path = KqbPath(KqbFolder("frmZaRadid"), "Todas las clases");
  KqbQuery query;
  QStringList conditions;
  QMap<QString, data::TFieldType> types;
  for (const Stored& s : kStored) {
    const QbeCriterion c = QbeCriterionFor(s.field, "D." + s.field.name, s.typed, {});
    // The file receives only the column and its value. The full condition is kept aside as the
    // expected text, and the reader has to rebuild it from the alias D and the field types.
    query.conditions.append({c.column, c.value});
    conditions << c.condition;
    types.insert(s.field.name, s.field.type);
  }
  query.order = {{"COD_EMPL", false}, {"FEC_PROC", true}, {"NOMBRE", false}};
  WriteKqb(path, query);

  const testsupport::KqbRead read = testsupport::ReadKqbFile(path, "D", types);
  EXPECT_EQ(read.conditions, conditions);
  EXPECT_EQ(read.order,
            (QList<QbeSortKey>{{"COD_EMPL", false}, {"FEC_PROC", true}, {"NOMBRE", false}}));
  // The layout the filter menu reads: the column in characters 1 to 8, the direction from 12.
  const win::TIniFile ini(path, win::IniPath::Native);
  // The column is padded to 11 characters, so the direction starts at the twelfth: COD_EMPL gets
  // three blanks after it and NOMBRE, with six letters, gets five.
  EXPECT_EQ(ini.ReadSectionValues("ORDER"),
            (QStringList{"1=COD_EMPL   ASC", "2=FEC_PROC   DESC", "3=NOMBRE     ASC"}));
  EXPECT_EQ(ReadKqb(path), query);
}

TEST(KqbFile, StoringAgainReplacesTheWholeFile) {
  testsupport::TempHome home;
  const QString path = KqbPath(KqbFolder("frmZaRadid"), "Cuotas");
  WriteKqb(path, {{{"COD_CONC", "101"}, {"NUM_CUOT", ">2"}}, {{"COD_EMPL", false}}});
  // The second query has fewer conditions and no sort, so anything left over from the first would
  // show up in the sections below.
  WriteKqb(path, {{{"NUM_CUOT", "3"}}, {}});
  const win::TIniFile ini(path, win::IniPath::Native);
  EXPECT_EQ(ini.ReadSectionValues("SQL"), QStringList{"NUM_CUOT=3"});
  EXPECT_TRUE(ini.ReadSectionValues("ORDER").isEmpty());
  // Hidden files are listed too, so a temporary file left behind by the writing would be found.
  EXPECT_EQ(QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden),
            QStringList{"Cuotas.kqb"});
}

TEST(KqbFile, ASortColumnTheLayoutCannotHoldIsRefusedAndNothingIsWritten) {
  testsupport::TempHome home;
  const QString path = KqbPath(KqbFolder("frmZaRadid"), "Larga");
  try {
    // The name has 14 characters, while the layout has room for 8 before the direction. Cutting it
    // would store a different column, so the whole query is refused.
    WriteKqb(path, {{}, {{"DtfNmbEmpleado", false}}});
    FAIL() << "no refusal";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(),
              "El campo DtfNmbEmpleado no se puede guardar en el orden de una consulta: su nombre "
              "tiene más de 8 caracteres.");
  }
  EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(KqbFile, TheDirectionAfterTheColumnReadsBackWhole) {
  testsupport::TempHome home;
  const QString path = KqbPath(KqbFolder("frmZaRadid"), "Nulos");
  // The direction may be longer than ASC or DESC; everything from character 12 to the end of the
  // line belongs to it.
  const KqbQuery query{{}, {QbeSortKeyFor("FEC_PROC", "DESC NULLS LAST"), {"COD_EMPL", false}}};
  WriteKqb(path, query);
  const win::TIniFile ini(path, win::IniPath::Native);
  EXPECT_EQ(ini.ReadSectionValues("ORDER"),
            (QStringList{"1=FEC_PROC   DESC NULLS LAST", "2=COD_EMPL   ASC"}));
  EXPECT_EQ(ReadKqb(path), query);
  EXPECT_EQ(QbeOrderBy(ReadKqb(path).order), "ORDER BY FEC_PROC DESC NULLS LAST,COD_EMPL ASC");
}

TEST(KqbFile, ALineBreakInAValueIsKeptAsABlankAndNoKeyIsLost) {
  testsupport::TempHome home;
  const QString path = KqbPath(KqbFolder("frmZaRadid"), "Saltos");
  // An ini value ends at the line break, so the rest would be lost or taken for another key. Each
  // break turns into one blank, and \r\n counts as a single break: "A\r\nB\nC" becomes "A B C".
  WriteKqb(path, {{{"NOM_EMPL", "JUAN\rPEREZ"}, {"APE_EMPL", "A\r\nB\nC"}, {"NUM_CUOT", "3"}}, {}});
  EXPECT_EQ(ReadKqb(path).conditions,
            (QList<QPair<QString, QString>>{
                {"NOM_EMPL", "JUAN PEREZ"}, {"APE_EMPL", "A B C"}, {"NUM_CUOT", "3"}}));
}

// Columns the file cannot hold as keys of their own: refused, and nothing is written.
TEST(KqbFile, AColumnThatWouldReadBackAsAnotherKeyIsRefused) {
  testsupport::TempHome home;
  const QString path = KqbPath(KqbFolder("frmZaRadid"), "Claves");
  // In order: two names that differ only in case, two that become equal once the line break turns
  // into a blank, a name with the sign that separates key from value, one that looks like a
  // section heading, and an empty one.
  const QList<QList<QPair<QString, QString>>> bad = {
      {{"NOM_EMPL", "A"}, {"nom_empl", "B"}},
      {{"NOM\rEMPL", "A"}, {"NOM EMPL", "B"}},
      {{"NOM=EMPL", "A"}},
      {{"[ORDER]", "A"}},
      {{"", "A"}},
  };
  for (const auto& conditions : bad) {
    EXPECT_THROW(WriteKqb(path, {conditions, {}}), rtl::Exception) << conditions.value(0).first.toStdString();
    // Checked after every refusal, since all the cases share one path.
    EXPECT_FALSE(QFileInfo::exists(path));
  }
  // With the break the name has exactly 8 characters, so it passes the length limit and is refused
  // for the break itself.
  EXPECT_THROW(WriteKqb(path, {{}, {{"COD\rEMPL", false}}}), rtl::Exception);
  EXPECT_FALSE(QFileInfo::exists(path));
}

}  // namespace
