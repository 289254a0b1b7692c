/*
 * Exercises the INI reader and writer against real files in a temporary home, where a path under
 * C:\Zentia stands for a file in that home. Reading tests check which line wins, how values are
 * trimmed and unquoted, and when the default is returned. Writing tests compare whole files byte
 * for byte, since a change must leave other lines, their endings and the encoding as they were.
 * Further tables run the same checks over LF, CR LF and lone CR endings, and write values and read
 * them back. The last tests cover files changed by another program and files that cannot be
 * written or read.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <functional>
#include <ostream>
#include <string>

#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "tests/support/TempHome.h"

namespace {

// Reads without text mode, so line endings and encoding reach the comparison unchanged. A file
// that cannot be opened gives the same empty array as an empty file.
QByteArray readBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A file written by Windows tools: CRLF, comments, blank lines, duplicate keys and a
// duplicate section, quotes, a line without "=".
const QByteArray kSample =
    "; configuraci\xf3n\r\n"
    "[General]\r\n"
    "Empresa = Zentia S.A. \r\n"
    "Ruta=\"  C:\\Zentia\\Datos  \"\r\n"
    "Medio=\"abierto\r\n"
    "Vacio=\r\n"
    "Clave=primera\r\n"
    "clave=segunda\r\n"
    "SinIgual\r\n"
    "; Comentado=1\r\n"
    "Activo=TRUE\r\n"
    "Apagado=false\r\n"
    "Uno=1\r\n"
    "Numero= 42\r\n"
    "Negativo=-7\r\n"
    "Hex=$1F\r\n"
    "Malo=12x\r\n"
    "Acento=Le\xf3n\r\n"
    "\r\n"
    "[Lista]\r\n"
    "EMP1\r\n"
    "EMP2 = Dos\r\n"
    "EMP1\r\n"
    "\r\n"
    "[general]\r\n"
    "Oculto=no se ve\r\n";

// Selects which Read method a row calls; the test turns the three result types into text so that
// they share one table.
enum class ReadKind { String, Integer, Bool };

// Default and expected value are kept as text for the three kinds; for integers the test converts
// the default with toInt.
struct ReadRow {
  const char* name;
  ReadKind kind;
  QString section, key, defaultValue, expected;  // Bool: "1"/"0"
};
// GoogleTest finds this overload by the argument's type and prints the row's name instead of its
// raw bytes. The row types below have one for the same reason.
void PrintTo(const ReadRow& row, std::ostream* os) { *os << row.name; }

class IniRead : public testing::TestWithParam<ReadRow> {
 protected:
  // The file is created as Zentia.ini, while the test opens zentia.INI, so the reads also depend
  // on the file name being matched without regard to case.
  void SetUp() override { home.write("Cfg/Zentia.ini", kSample); }
  testsupport::TempHome home;
};

TEST_P(IniRead, ReadsTheFirstMatch) {
  const ReadRow& row = GetParam();
  const win::TIniFile ini(R"(C:\Zentia\Cfg\zentia.INI)");
  QString got;
  switch (row.kind) {
    case ReadKind::String:
      got = ini.ReadString(row.section, row.key, row.defaultValue);
      break;
    case ReadKind::Integer:
      // The number is turned back into decimal text, so "$1F" must come out as 31 (1 * 16 + 15).
      got = QString::number(ini.ReadInteger(row.section, row.key, row.defaultValue.toInt()));
      break;
    case ReadKind::Bool:
      // The default takes part in the result: a value that is no boolean, such as the company
      // name, must give back the default of the row.
      got = ini.ReadBool(row.section, row.key, row.defaultValue == "1") ? "1" : "0";
      break;
  }
  EXPECT_EQ(got, row.expected);
}

using K = ReadKind;
// The sample holds bytes such as F3 followed by a plain letter, which is not valid UTF-8, so its
// text has to be decoded as Windows-1252 for "León" to match. An empty value and a line without
// "=" both count as present and give empty text, not the default. Quotes are dropped only as a
// pair, so a lone opening quote stays in the value. The second [general] section is never
// consulted, which is why Oculto gives the default.
INSTANTIATE_TEST_SUITE_P(
    Values, IniRead,
    testing::Values(
        ReadRow{"Trimmed", K::String, "General", "Empresa", "", "Zentia S.A."},
        ReadRow{"NamesIgnoreCase", K::String, " GENERAL ", "empresa", "", "Zentia S.A."},
        ReadRow{"QuotesDropped", K::String, "General", "Ruta", "", "  C:\\Zentia\\Datos  "},
        ReadRow{"LoneQuoteKept", K::String, "General", "Medio", "", "\"abierto"},
        ReadRow{"EmptyValueIsNotDefault", K::String, "General", "Vacio", "def", ""},
        ReadRow{"LineWithoutEquals", K::String, "General", "SinIgual", "def", ""},
        ReadRow{"FirstDuplicateKey", K::String, "General", "CLAVE", "", "primera"},
        ReadRow{"OnlyFirstSection", K::String, "General", "Oculto", "def", "def"},
        ReadRow{"CommentIsNoKey", K::String, "General", "; Comentado", "def", "def"},
        ReadRow{"MissingKey", K::String, "General", "Falta", "def", "def"},
        ReadRow{"MissingSection", K::String, "Nada", "Empresa", "def", "def"},
        ReadRow{"Windows1252", K::String, "General", "Acento", "", QStringLiteral("León")},
        ReadRow{"Integer", K::Integer, "General", "Numero", "0", "42"},
        ReadRow{"NegativeInteger", K::Integer, "General", "Negativo", "0", "-7"},
        ReadRow{"HexInteger", K::Integer, "General", "Hex", "0", "31"},
        ReadRow{"BadIntegerDefault", K::Integer, "General", "Malo", "5", "5"},
        ReadRow{"MissingIntegerDefault", K::Integer, "General", "Falta", "5", "5"},
        ReadRow{"BoolTrueAnyCase", K::Bool, "General", "Activo", "0", "1"},
        ReadRow{"BoolFalse", K::Bool, "General", "Apagado", "1", "0"},
        ReadRow{"BoolOne", K::Bool, "General", "Uno", "0", "1"},
        ReadRow{"BoolTextDefault", K::Bool, "General", "Empresa", "1", "1"},
        ReadRow{"BoolMissingDefault", K::Bool, "General", "Falta", "1", "1"}),
    [](const auto& info) { return std::string(info.param.name); });

// Lists keep file order and duplicates; a line without "=" stands as it is.
TEST(IniFile, ListsKeepOrderAndDuplicates) {
  testsupport::TempHome home;
  home.write("Zentia.ini", kSample);
  const win::TIniFile ini(R"(C:\Zentia\Zentia.ini)");
  // The second [general] is not listed again, as it differs from the first only in case.
  EXPECT_EQ(ini.ReadSections(), (QStringList{"General", "Lista"}));
  EXPECT_EQ(ini.ReadSection("lista"), (QStringList{"EMP1", "EMP2", "EMP1"}));
  // Blanks around "=" are dropped in the listing, so the line "EMP2 = Dos" comes out as
  // "EMP2=Dos".
  EXPECT_EQ(ini.ReadSectionValues("Lista"), (QStringList{"EMP1", "EMP2=Dos", "EMP1"}));
  // Empresa, Ruta, Medio and Vacio take positions 0 to 3, so the slice starts at the first of the
  // two duplicate keys. Both appear, each with its own letter case.
  EXPECT_EQ(ini.ReadSection("General").mid(4, 3), (QStringList{"Clave", "clave", "SinIgual"}));
  EXPECT_TRUE(ini.SectionExists("LISTA"));
  EXPECT_FALSE(ini.SectionExists("Nada"));
  // A key with an empty value exists; one found only in the second copy of a section does not.
  EXPECT_TRUE(ini.ValueExists("General", "vacio"));
  EXPECT_FALSE(ini.ValueExists("General", "Oculto"));
}

// A missing file reads as empty, and reading never creates it.
TEST(IniFile, MissingFileGivesDefaults) {
  testsupport::TempHome home;
  const win::TIniFile ini(R"(C:\Zentia\NoExiste.ini)");
  EXPECT_EQ(ini.ReadString("A", "b", "def"), "def");
  EXPECT_EQ(ini.ReadInteger("A", "b", 9), 9);
  EXPECT_TRUE(ini.ReadSections().isEmpty());
  // Checked after the reads, so a reader that created the file while looking for a value would be
  // caught.
  EXPECT_FALSE(QFileInfo::exists(home.file("NoExiste.ini")));
}

// The file before, one change, and the exact bytes expected after it.
struct WriteRow {
  const char* name;
  // A default-built QByteArray is null, while an empty literal would not be; the test relies on
  // that difference to decide whether to create the file.
  QByteArray before;  // null: no file yet
  std::function<void(win::TIniFile&)> change;
  QByteArray after;
};
void PrintTo(const WriteRow& row, std::ostream* os) { *os << row.name; }

class IniWrite : public testing::TestWithParam<WriteRow> {};

// A write changes only its own line: the whole file is compared byte for byte.
TEST_P(IniWrite, ChangesOnlyItsLine) {
  const WriteRow& row = GetParam();
  testsupport::TempHome home;
  const QString relative = "Nueva/Carpeta/Datos.ini";
  // Without a starting file the folders are missing too, so the write has to create Nueva and
  // Carpeta as well.
  if (!row.before.isNull()) home.write(relative, row.before);
  win::TIniFile ini(R"(C:\Zentia\Nueva\Carpeta\Datos.ini)");
  row.change(ini);
  // The file is compared while ini is still alive, so the change must be on disk when the call
  // returns and cannot wait for the destructor.
  EXPECT_EQ(readBytes(home.file(relative)), row.after);
}

using Ini = win::TIniFile;
// The encoding of the file decides how new text is written. In a Windows-1252 file "Łódź" becomes
// ?, F3, d, ?, because two of its letters have no code there, and the bytes 81 and 8D on another
// line must survive untouched. A new file or one with a UTF-8 mark gets UTF-8. A new key goes
// after the last line of its section that is not blank, and a new section is set off by a blank
// line. Changing a value touches the first matching key, while DeleteKey and EraseSection act on
// every match.
INSTANTIATE_TEST_SUITE_P(
    Changes, IniWrite,
    testing::Values(
        WriteRow{"ReplaceKeepsEverythingElse", kSample,
                 [](Ini& i) { i.WriteString("general", "NUMERO", "43"); },
                 QByteArray(kSample).replace("Numero= 42\r\n", "Numero= 43\r\n")},
        WriteRow{"ReplaceFirstDuplicate", "[A]\nk=1\nK=2\n",
                 [](Ini& i) { i.WriteString("A", "k", "9"); }, "[A]\nk=9\nK=2\n"},
        WriteRow{"Windows1252Kept", "[A]\r\nN=Jos\xe9\r\nR=\x81\x8d\r\nC=Le\xf3n\r\n",
                 [](Ini& i) { i.WriteString("A", "C", QStringLiteral("Cádiz €")); },
                 "[A]\r\nN=Jos\xe9\r\nR=\x81\x8d\r\nC=C\xe1"
                 "diz \x80\r\n"},
        WriteRow{"Windows1252Unencodable", "[A]\nN=Jos\xe9\n",
                 [](Ini& i) { i.WriteString("A", "N", QStringLiteral("Łódź")); },
                 "[A]\nN=?\xf3"
                 "d?\n"},
        WriteRow{"Utf8BomKept", "\xEF\xBB\xBF[A]\nk=v\n",
                 [](Ini& i) { i.WriteString("A", "k", QStringLiteral("ñ")); },
                 "\xEF\xBB\xBF[A]\nk=\xC3\xB1\n"},
        WriteRow{"AppendInsideSection", "[A]\nx=1\n; fin de A\n\n[B]\ny=2\n",
                 [](Ini& i) { i.WriteString("a", "z", "3"); },
                 "[A]\nx=1\n; fin de A\nz=3\n\n[B]\ny=2\n"},
        WriteRow{"AppendToFirstOfDuplicateSections", "[A]\nk=1\n[B]\n[a]\nk=2\n",
                 [](Ini& i) { i.WriteString("A", "j", "3"); }, "[A]\nk=1\nj=3\n[B]\n[a]\nk=2\n"},
        WriteRow{"NewSectionAtEndCrlf", "[A]\r\nx=1\r\n",
                 [](Ini& i) { i.WriteString("C", "k", "v"); }, "[A]\r\nx=1\r\n\r\n[C]\r\nk=v\r\n"},
        WriteRow{"LastLineWithoutEnding", "[A]\nx=1", [](Ini& i) { i.WriteString("A", "y", "2"); },
                 "[A]\nx=1\ny=2\n"},
        WriteRow{"NewFileAndFolders", QByteArray(),
                 [](Ini& i) { i.WriteString("S", "k", QStringLiteral("ñ")); }, "[S]\nk=\xC3\xB1\n"},
        WriteRow{"LineWithoutEqualsGetsValue", "[L]\nEMP1\n",
                 [](Ini& i) { i.WriteString("L", "emp1", "x"); }, "[L]\nEMP1=x\n"},
        WriteRow{"BlanksAtEndsQuoted", "[A]\n", [](Ini& i) { i.WriteString("A", "k", "  a "); },
                 "[A]\nk=\"  a \"\n"},
        WriteRow{"LineBreaksCannotAddLines", "[A]\n",
                 [](Ini& i) { i.WriteString("A", "k", "a\r\n[B]\nx=1"); }, "[A]\nk=a  [B] x=1\n"},
        WriteRow{"IntegerAndBool", "[A]\nn=1\nb=0\n",
                 [](Ini& i) {
                   // Two writes through one object: the second must build on the first, or n would
                   // go back to 1. The boolean is stored as 1.
                   i.WriteInteger("A", "n", -5);
                   i.WriteBool("A", "b", true);
                 },
                 "[A]\nn=-5\nb=1\n"},
        WriteRow{"DeleteKeyEveryLine", "[A]\r\nk=1\r\n;c\r\nK=2\r\nj=3\r\n[B]\r\nk=4\r\n",
                 [](Ini& i) { i.DeleteKey("a", "k"); }, "[A]\r\n;c\r\nj=3\r\n[B]\r\nk=4\r\n"},
        WriteRow{"EraseSectionEveryCopy", "; c\n[A]\nx=1\n\n[B]\ny=2\n[a]\nz=1\n",
                 [](Ini& i) { i.EraseSection("A"); }, "; c\n[B]\ny=2\n"},
        WriteRow{"AddSectionOnce", "[A]\n",
                 [](Ini& i) {
                   // The second call differs only in letter case and must find the section already
                   // there, leaving a single header.
                   i.AddSection("B");
                   i.AddSection("b");
                 },
                 "[A]\n\n[B]\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// A CR on its own ends a line, as LF and CR LF do: files written with CR alone, and a CR
// inside what would otherwise be one line, give every key they show, and a write keeps
// every other line and its ending.
INSTANTIATE_TEST_SUITE_P(
    LoneCr, IniWrite,
    testing::Values(WriteRow{"CrOnlyReplace", "[A]\rk=1\rj=2\r",
                             [](Ini& i) { i.WriteString("A", "k", "5"); }, "[A]\rk=5\rj=2\r"},
                    WriteRow{"CrOnlyAppendKey", "[A]\rk=1\rj=2\r",
                             [](Ini& i) { i.WriteString("A", "n", "3"); }, "[A]\rk=1\rj=2\rn=3\r"},
                    WriteRow{"CrOnlyNewSection", "[A]\rk=1",
                             [](Ini& i) { i.WriteString("B", "x", "1"); },
                             "[A]\rk=1\r\r[B]\rx=1\r"},
                    WriteRow{"CrOnlyDeleteKey", "[A]\rk=1\rj=2\r[B]\rk=3\r",
                             [](Ini& i) { i.DeleteKey("A", "k"); }, "[A]\rj=2\r[B]\rk=3\r"},
                    WriteRow{"LoneCrReplaceKeepsNextKey", "[A]\nk=1\rj=2\n",
                             [](Ini& i) { i.WriteString("A", "k", "5"); }, "[A]\nk=5\rj=2\n"},
                    WriteRow{"LoneCrKeyIsNotAddedTwice", "[A]\nk=1\rj=2\n",
                             [](Ini& i) { i.WriteString("A", "j", "3"); }, "[A]\nk=1\rj=3\n"},
                    WriteRow{"LoneCrSectionHeader", "[A]\r[B]\nk=1\n",
                             [](Ini& i) { i.WriteString("B", "k", "2"); }, "[A]\r[B]\nk=2\n"},
                    WriteRow{"NewLineTakesTheCommonEnding", "[A]\nk=1\rj=2\r",
                             [](Ini& i) { i.WriteString("A", "n", "3"); }, "[A]\nk=1\rj=2\rn=3\r"},
                    WriteRow{"CrBeforeCrLf", "[A]\r\r\nk=1\r\n",
                             [](Ini& i) { i.WriteString("A", "j", "2"); },
                             "[A]\r\r\nk=1\r\nj=2\r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The same logical file in different line endings; the expectations are shared and stand in the
// tests.
struct LineEndRow {
  const char* name;
  QByteArray file;
};
void PrintTo(const LineEndRow& row, std::ostream* os) { *os << row.name; }

class IniLineEnds : public testing::TestWithParam<LineEndRow> {};

// Every ending reads as the same file: sections [A] (k=1, j=2) and [B] (x=" 3 ").
TEST_P(IniLineEnds, ReadTheSameKeys) {
  testsupport::TempHome home;
  home.write("Fin.ini", GetParam().file);
  const win::TIniFile ini(R"(C:\Zentia\Fin.ini)");
  EXPECT_EQ(ini.ReadSections(), (QStringList{"A", "B"}));
  EXPECT_EQ(ini.ReadSectionValues("A"), (QStringList{"k=1", "j=2"}));
  EXPECT_EQ(ini.ReadString("A", "j", "def"), "2");
  // The quotes are removed and the blanks inside them kept. A line ending left on the value would
  // also show here.
  EXPECT_EQ(ini.ReadString("B", "x", "def"), " 3 ");
}

// Then each key in turn is changed, and read back: every other key keeps its value.
TEST_P(IniLineEnds, ChangingOneKeyKeepsTheOthers) {
  testsupport::TempHome home;
  home.write("Fin.ini", GetParam().file);
  const QList<std::pair<QString, QString>> keys{{"A", "k"}, {"A", "j"}, {"B", "x"}};
  for (const auto& [section, key] : keys) {
    // The writer is a temporary and a new object does the reading, so what is checked comes from
    // the file and not from anything the writer remembers.
    win::TIniFile(R"(C:\Zentia\Fin.ini)").WriteString(section, key, "nuevo");
    const win::TIniFile ini(R"(C:\Zentia\Fin.ini)");
    // Comparing the key lists in full catches a key lost by joining two lines, and also a key
    // added a second time because its existing line was not recognised.
    EXPECT_EQ(ini.ReadSection("A"), (QStringList{"k", "j"})) << key.toStdString();
    EXPECT_EQ(ini.ReadSection("B"), (QStringList{"x"})) << key.toStdString();
    EXPECT_EQ(ini.ReadString(section, key, "def"), "nuevo");
  }
  const win::TIniFile ini(R"(C:\Zentia\Fin.ini)");
  // The changes add up in one file: the write to j must have kept the new k, and the write to x
  // must have kept both.
  EXPECT_EQ(ini.ReadSectionValues("A"), (QStringList{"k=nuevo", "j=nuevo"}));
  EXPECT_EQ(ini.ReadSectionValues("B"), (QStringList{"x=nuevo"}));
}

// In Mixed, LF followed by CR ends one line and then a blank one, and CR CR LF is a lone CR
// followed by CR LF; these blank lines must not upset the sections. Two rows end without a line
// ending, so the last key must be found, and later replaced, at the very end of the file.
INSTANTIATE_TEST_SUITE_P(
    Files, IniLineEnds,
    testing::Values(LineEndRow{"Lf", "[A]\nk=1\nj=2\n[B]\nx=\" 3 \"\n"},
                    LineEndRow{"CrLf", "[A]\r\nk=1\r\nj=2\r\n[B]\r\nx=\" 3 \"\r\n"},
                    LineEndRow{"CrOnly", "[A]\rk=1\rj=2\r[B]\rx=\" 3 \"\r"},
                    LineEndRow{"CrOnlyNoLastEnding", "[A]\rk=1\rj=2\r[B]\rx=\" 3 \""},
                    LineEndRow{"LoneCrInsideLines", "[A]\nk=1\rj=2\r[B]\nx=\" 3 \"\n"},
                    LineEndRow{"Mixed", "[A]\r\nk=1\rj=2\n\r[B]\r\r\nx=\" 3 \""}),
    [](const auto& info) { return std::string(info.param.name); });

// A value that must survive writing and reading unchanged.
struct RoundTripRow {
  const char* name;
  QString value;
};
void PrintTo(const RoundTripRow& row, std::ostream* os) { *os << row.name; }

class IniRoundTrip : public testing::TestWithParam<RoundTripRow> {};

// What is written reads back the same, in both encodings.
TEST_P(IniRoundTrip, ReadsBackWhatWasWritten) {
  testsupport::TempHome home;
  home.write("Utf8.ini", "[A]\n");
  // The byte E9 followed by a line feed is not valid UTF-8, so this file is taken as Windows-1252,
  // while the plain ASCII one above takes UTF-8. The values are chosen so that both encodings can
  // hold them.
  home.write("Ansi.ini", "[A]\nx=\xe9\n");
  for (const char* file : {R"(C:\Zentia\Utf8.ini)", R"(C:\Zentia\Ansi.ini)"}) {
    win::TIniFile ini(file);
    ini.WriteString("A", "k", GetParam().value);
    // Read through a new object, with a default that matches none of the values, so a key that was
    // not stored cannot pass for an empty one. The null QString of the Empty row equals the empty
    // text read back, as QString's == treats them alike.
    EXPECT_EQ(win::TIniFile(file).ReadString("A", "k", "def"), GetParam().value) << file;
  }
}

// These values resemble the syntax of the file. Quotes that belong to the value must not be
// dropped on reading, only the first "=" separates the key, and a semicolon after "=" starts no
// comment.
INSTANTIATE_TEST_SUITE_P(
    Values, IniRoundTrip,
    testing::Values(RoundTripRow{"Plain", QStringLiteral("Año 2024")},
                    RoundTripRow{"Empty", QString()},
                    RoundTripRow{"OuterBlanks", QStringLiteral("  dos  ")},
                    RoundTripRow{"Quoted", QStringLiteral("\"entre comillas\"")},
                    RoundTripRow{"EqualsInside", QStringLiteral("a=b=c")},
                    RoundTripRow{"Semicolon", QStringLiteral("; no es comentario")}),
    [](const auto& info) { return std::string(info.param.name); });

// Another program changes the file between reads: the next read sees it, even when the
// size stays the same.
TEST(IniFile, EveryReadSeesTheDisk) {
  testsupport::TempHome home;
  home.write("Vivo.ini", "[A]\nk=1\n");
  win::TIniFile ini(R"(C:\Zentia\Vivo.ini)");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "1");
  // Same length as before, so a reader that noticed changes by file size alone would still answer
  // 1. The same object is used for both reads.
  home.write("Vivo.ini", "[A]\nk=2\n");
  EXPECT_EQ(ini.ReadString("A", "k", ""), "2");
  // A write starts from the disk too: the other program's change stays.
  home.write("Vivo.ini", "[A]\nk=3\nj=0\n");
  // The object last read k=2. Writing from remembered lines would undo k=3 and lose the line for
  // j.
  ini.WriteString("A", "j", "1");
  EXPECT_EQ(readBytes(home.file("Vivo.ini")), "[A]\nk=3\nj=1\n");
}

// A file that cannot be written raises EInOutError with the file in the message.
TEST(IniFile, WriteFailureRaises) {
  testsupport::TempHome home;
  // A plain file takes the name where the folder should be, so the folder cannot be created. This
  // fails whatever the user's rights, with no need to change permissions.
  home.write("Bloqueo", "un archivo, no una carpeta");
  win::TIniFile ini(R"(C:\Zentia\Bloqueo\Datos.ini)");
  try {
    ini.WriteString("A", "k", "v");
    FAIL() << "no exception";
  } catch (const rtl::EInOutError& e) {
    EXPECT_EQ(e.Message(), "No se pudo escribir en el archivo " + home.file("Bloqueo/Datos.ini"));
  }
}

// A file that is there but cannot be read must not be replaced by a write: its lines
// would be lost.
TEST(IniFile, UnreadableFileIsNotReplaced) {
  // Permission bits do not stop root from reading, so the condition under test could not be set
  // up.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  testsupport::TempHome home;
  home.write("Cerrado.ini", "[A]\nk=1\n");
  // Leaves the file writable but not readable: opening it for writing alone would succeed, so the
  // refusal must come from the failed read.
  QFile(home.file("Cerrado.ini")).setPermissions(QFileDevice::WriteOwner);
  win::TIniFile ini(R"(C:\Zentia\Cerrado.ini)");
  // Reading does not raise: an unreadable file gives the default, as a missing one does. Only the
  // write has to tell the two apart.
  EXPECT_EQ(ini.ReadString("A", "k", "def"), "def");
  EXPECT_THROW(ini.WriteString("A", "j", "2"), rtl::EInOutError);
  // Read access is needed again before the comparison, since readBytes would otherwise return an
  // empty array.
  QFile(home.file("Cerrado.ini")).setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
  EXPECT_EQ(readBytes(home.file("Cerrado.ini")), "[A]\nk=1\n");
}

}  // namespace
