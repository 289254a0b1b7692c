#include <gtest/gtest.h>

#include <QFile>
#include <string>

#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "tests/support/TempHome.h"

namespace {

using namespace data;

QVariant Date(rtl::TDateTime d) { return QVariant::fromValue(d); }

const rtl::TDateTime kStamp = rtl::EncodeDateTime(2026, 12, 22, 10, 15, 30, 250);

// Three rows as read (no pending change), then: row 1 modified (a value set to null),
// row 2 deleted, a row inserted.
void Fill(TClientDataSet& ds) {
  ds.setObjectName("CdsTemporal");
  TFieldDefs& defs = ds.FieldDefs();
  defs.Add("COD_EMPR", ftSmallint, 0, true);
  defs.Add("NRO_CONT", ftFixedChar, 8);
  defs.Add("ACT_HORA", ftDateTime);
  defs.Add("FEC_PROC", ftDate);
  defs.Add("NUM_CUOT", ftFloat);
  defs.Add("ACTIVO", ftBoolean);
  defs.Add("NOTA", ftMemo);
  defs.Add("FOTO", ftGraphic);
  defs.Add("COD_EMPL", ftLargeint);
  ds.CreateDataSet();
  ds.AppendRecord({1, "C-001", Date(kStamp), Date(rtl::EncodeDate(2026, 12, 22)), 2.5, true,
                   QString("línea 1\nlínea 2 <&>\""), QByteArray("\x00\xff\x10", 3),
                   qint64(79123456789)});
  ds.AppendRecord({2, "C-002", Date(rtl::EncodeDate(1899, 12, 29)), rtl::Null(), -0.1, false,
                   rtl::Null(), rtl::Null(), rtl::Null()});
  ds.AppendRecord({3, "", rtl::Null(), rtl::Null(), rtl::Null(), rtl::Null(), QString(""),
                   rtl::Null(), qint64(5)});
  ds.MergeChangeLog();
  ds.First();
  ds.Edit();
  ds.FieldByName("NUM_CUOT")->Clear();
  ds.FieldByName("NRO_CONT")->SetAsString("C-009");
  ds.Post();
  ds.Next();
  ds.Delete();
  ds.Append();
  ds.FieldByName("COD_EMPR")->SetAsInteger(4);
  ds.FieldByName("ACT_HORA")->SetAsDateTime(rtl::EncodeDateTime(2027, 1, 2, 0, 0, 0, 1));
  ds.Post();
}

QStringList Rows(TDataSet& ds) {
  QStringList out;
  for (ds.First(); !ds.Eof(); ds.Next()) {
    QStringList cells;
    for (int i = 0; i < ds.FieldCount(); ++i) {
      const QVariant v = ds.Fields(i)->Value();
      cells << (rtl::VarIsNull(v) ? QStringLiteral("<null>")
                : ds.Fields(i)->DataType() == ftGraphic
                    ? QString::fromLatin1(v.toByteArray().toHex())
                    : QString::number(int(ds.UpdateStatus())) + ":" + ds.Fields(i)->AsString());
    }
    out << cells.join(u'|');
  }
  return out;
}

TEST(DataPacket, RoundTripKeepsTypesValuesNullsAndPendingChanges) {
  TClientDataSet source;
  Fill(source);
  const QByteArray xml = source.SaveToBytes();
  TClientDataSet copy;
  copy.setObjectName("CdsCopia");
  copy.LoadFromBytes(xml);
  ASSERT_EQ(copy.FieldCount(), source.FieldCount());
  for (int i = 0; i < source.FieldCount(); ++i) {
    SCOPED_TRACE(source.Fields(i)->FieldName().toStdString());
    EXPECT_EQ(copy.Fields(i)->FieldName(), source.Fields(i)->FieldName());
    EXPECT_EQ(copy.Fields(i)->DataType(), source.Fields(i)->DataType());
    EXPECT_EQ(copy.Fields(i)->Size(), source.Fields(i)->Size());
    EXPECT_EQ(copy.Fields(i)->Required(), source.Fields(i)->Required());
  }
  EXPECT_EQ(Rows(copy), Rows(source));
  EXPECT_EQ(copy.ChangeCount(), 3);
  copy.First();
  EXPECT_EQ(copy.FieldByName("NUM_CUOT")->OldValue().toDouble(), 2.5) << "original kept";
  EXPECT_EQ(copy.FieldByName("ACT_HORA")->AsDateTime().Days(), kStamp.Days()) << "milliseconds";
  copy.CancelUpdates();
  source.CancelUpdates();
  EXPECT_EQ(Rows(copy), Rows(source)) << "the deleted row and the originals come back";
  EXPECT_EQ(copy.RecordCount(), 3);
}

struct FragmentCase {
  const char* name;
  const char* fragment;
  bool present;
};

void PrintTo(const FragmentCase& c, std::ostream* os) { *os << c.name; }

class PacketText : public ::testing::TestWithParam<FragmentCase> {};

TEST_P(PacketText, IsWrittenInTheClientDataSetLayout) {
  TClientDataSet ds;
  Fill(ds);
  const QString xml = QString::fromUtf8(ds.SaveToBytes());
  EXPECT_EQ(xml.contains(QString::fromUtf8(GetParam().fragment)), GetParam().present)
      << xml.toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Fragments, PacketText,
    ::testing::Values(
        FragmentCase{"Root", "<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>", true},
        FragmentCase{"SmallInt", "attrname=\"COD_EMPR\" fieldtype=\"i2\" required=\"true\"", true},
        FragmentCase{"FixedText",
                     "attrname=\"NRO_CONT\" fieldtype=\"string\" WIDTH=\"8\" SUBTYPE=\"FixedChar\"",
                     true},
        FragmentCase{"DateTimeType", "attrname=\"ACT_HORA\" fieldtype=\"dateTime\"", true},
        FragmentCase{"DateType", "attrname=\"FEC_PROC\" fieldtype=\"date\"", true},
        FragmentCase{"MemoType", "attrname=\"NOTA\" fieldtype=\"bin.hex\" SUBTYPE=\"Text\"", true},
        FragmentCase{"LargeInt", "fieldtype=\"i8\"", true},
        FragmentCase{"DateTimeValue", "ACT_HORA=\"20261222T10:15:30250\"", true},
        FragmentCase{"DateValue", "FEC_PROC=\"20261222\"", true},
        FragmentCase{"MidnightOneMilli", "ACT_HORA=\"20270102T00:00:00001\"", true},
        FragmentCase{"BeforeDayZero", "ACT_HORA=\"18991229T00:00:00000\"", true},
        FragmentCase{"Boolean", "ACTIVO=\"TRUE\"", true},
        FragmentCase{"ModifiedOriginal", "<ROW RowState=\"1\" COD_EMPR=\"1\" NRO_CONT=\"C-001\"",
                     true},
        FragmentCase{"ModifiedNewValues", "<ROW RowState=\"8\" COD_EMPR=\"1\" NRO_CONT=\"C-009\"",
                     true},
        FragmentCase{"NullLeftOut",
                     "RowState=\"8\" COD_EMPR=\"1\" NRO_CONT=\"C-009\" "
                     "ACT_HORA=\"20261222T10:15:30250\" FEC_PROC=\"20261222\" ACTIVO",
                     true},
        FragmentCase{"Deleted", "<ROW RowState=\"2\" COD_EMPR=\"2\"", true},
        FragmentCase{"Inserted", "<ROW RowState=\"4\" COD_EMPR=\"4\"", true},
        FragmentCase{"ChangeLog", "CHANGE_LOG=\"2 1 8 3 0 2 5 0 4\"", true},
        FragmentCase{"EmptyTextIsNotNull", "NRO_CONT=\"\"", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadCase {
  const char* name;
  std::string xml;
  const char* says = "";  // a piece of the message
};

// A packet of `fields` text fields F1, F2... and `rows` rows with no value.
std::string EmptyRows(int fields, int rows) {
  std::string xml = "<DATAPACKET><METADATA><FIELDS>";
  for (int i = 1; i <= fields; ++i)
    xml += "<FIELD attrname=\"F" + std::to_string(i) + "\" fieldtype=\"string\" WIDTH=\"5\"/>";
  xml += "</FIELDS></METADATA><ROWDATA>";
  for (int i = 0; i < rows; ++i) xml += "<ROW/>";
  return xml + "</ROWDATA></DATAPACKET>";
}

// One FIELD element with the attributes `names` (attrname, fieldname...) and the type.
std::string Field(const std::string& names, const std::string& type = "i4") {
  return "<FIELD " + names + " fieldtype=\"" + type + "\"/>";
}

// A packet with the field list `fields` and no rows.
std::string Fields(const std::string& fields) {
  return "<DATAPACKET><METADATA><FIELDS>" + fields + "</FIELDS></METADATA><ROWDATA/></DATAPACKET>";
}

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadPacket : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadPacket, IsRefusedAndTheDataSetKeepsItsRows) {
  TClientDataSet ds;
  Fill(ds);
  const int count = ds.RecordCount();
  try {
    ds.LoadFromBytes(QByteArray::fromStdString(GetParam().xml));
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_TRUE(e.Message().startsWith("CdsTemporal: Paquete de datos XML no válido: "))
        << e.Message().toStdString();
    EXPECT_TRUE(e.Message().contains(QString::fromUtf8(GetParam().says)))
        << e.Message().toStdString();
  }
  EXPECT_TRUE(ds.Active());
  EXPECT_EQ(ds.RecordCount(), count);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadPacket,
    ::testing::Values(
        BadCase{"NotXml", "hola"}, BadCase{"OtherRoot", "<ROWS/>"},
        BadCase{"NoFields", "<DATAPACKET Version=\"2.0\"><ROWDATA/></DATAPACKET>"},
        BadCase{"UnknownType",
                "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"zz\"/></FIELDS>"
                "</METADATA><ROWDATA/></DATAPACKET>"},
        BadCase{"BadDate",
                "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"date\"/></FIELDS>"
                "</METADATA><ROWDATA><ROW A=\"20261340\"/></ROWDATA></DATAPACKET>"},
        BadCase{"BadInteger",
                "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/></FIELDS>"
                "</METADATA><ROWDATA><ROW A=\"x1\"/></ROWDATA></DATAPACKET>"},
        BadCase{"Truncated",
                "<DATAPACKET><METADATA><FIELDS><FIELD attrname=\"A\" fieldtype=\"i4\"/>"},
        BadCase{"SameName", Fields(Field(R"(attrname="A")") + Field(R"(attrname="A")")),
                "duplicado 'A'"},
        BadCase{"SameNameInOtherCase",
                Fields(Field(R"(attrname="Cod")") + Field(R"(attrname="COD")")), "duplicado 'COD'"},
        BadCase{"SameNameThroughFieldname",
                Fields(Field(R"(attrname="A")") + Field(R"(fieldname="a" attrname="X")")),
                "duplicado 'a'"},
        BadCase{"SameAttribute",
                Fields(Field(R"(fieldname="A B" attrname="A_B")") +
                       Field(R"(fieldname="A-B" attrname="A_B")")),
                "atributo 'A_B'"},
        BadCase{"RowStateAsAttribute", Fields(Field(R"(attrname="RowState")")),
                "atributo 'RowState'"},
        BadCase{"NegativeWidth", Fields(Field(R"(attrname="A" WIDTH="-5")", "string")),
                "anchura '-5'"},
        BadCase{"WidthNotACount", Fields(Field(R"(attrname="A" WIDTH="1e9")", "string")),
                "anchura '1e9'"},
        BadCase{"SecondFieldList",
                Fields(Field(R"(attrname="A")") + "</FIELDS><FIELDS>" + Field(R"(attrname="B")")),
                "repetida"},
        BadCase{"MoreFieldsThanADatabaseGives", EmptyRows(4097, 0), "más de 4096 campos"},
        BadCase{"RowsOfNothingPastTheSize", EmptyRows(200, 50000), "filas sin valores"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataPacket, RowsOfNothingWithinTheBoundLoad) {
  TClientDataSet ds;
  ds.LoadFromBytes(QByteArray::fromStdString(EmptyRows(10, 100000)));
  EXPECT_EQ(ds.RecordCount(), 100000);
  EXPECT_EQ(ds.FieldCount(), 10);
}

// ---------------------------------------------------------------- field names

struct NamesCase {
  const char* name;
  QStringList fields;
};

void PrintTo(const NamesCase& c, std::ostream* os) { *os << c.name; }

class FieldNames : public ::testing::TestWithParam<NamesCase> {};

TEST_P(FieldNames, ComeBackAsTheyWereWithTheirValues) {
  TClientDataSet ds;
  for (const QString& name : GetParam().fields) ds.FieldDefs().Add(name, ftString, 20);
  ds.CreateDataSet();
  QVariantList values;
  for (int i = 0; i < ds.FieldCount(); ++i) values << QStringLiteral("valor %1").arg(i);
  ds.AppendRecord(values);
  TClientDataSet copy;
  copy.LoadFromBytes(ds.SaveToBytes());
  EXPECT_EQ(copy.FieldNames(), GetParam().fields);
  ASSERT_EQ(copy.RecordCount(), 1);
  for (int i = 0; i < copy.FieldCount(); ++i)
    EXPECT_EQ(copy.Fields(i)->Value(), values[i]) << copy.Fields(i)->FieldName().toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Names, FieldNames,
    ::testing::Values(NamesCase{"Plain", {"COD_EMPR", "_NOTA", "nombre"}},
                      NamesCase{"Blank", {"NOMBRE COMPLETO", " DELANTE", "DETRAS "}},
                      NamesCase{"LeadingDigit", {"1ER_PAGO", "2"}}, NamesCase{"Ampersand", {"A&B"}},
                      NamesCase{"Quotes", {"DIJO \"SÍ\"", "L'AÑO"}},
                      NamesCase{"LessAndGreater", {"A<B", "C>D"}},
                      NamesCase{"NonAscii", {"AÑO", "Ñandú", "日付"}},
                      NamesCase{"Punctuation", {"A.B", "A-B", "A:B", "%", "$COD", "#"}},
                      NamesCase{"TabAndLineBreaks", {"A\tB", "C\nD", "E\rF"}},
                      NamesCase{"ReservedNames", {"RowState", "xmlns", "xml:lang", "XMLDATA"}},
                      NamesCase{"MadeNamesClash", {"A B", "A_B", "A-B", "A_B_2"}},
                      NamesCase{"PlainAfterMade", {"A-B", "A_B"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataPacket, TextXmlCannotCarryIsRefusedOnSave) {
  for (const QString& text :
       {QStringLiteral("a\x01b"), QString(QChar(0xD800)), QStringLiteral("\x1b")}) {
    SCOPED_TRACE(text.toStdString());
    TClientDataSet byValue;
    byValue.setObjectName("CdsTemporal");
    byValue.FieldDefs().Add("NOMBRE", ftString, 20);
    byValue.CreateDataSet();
    byValue.AppendRecord({text});
    try {
      byValue.SaveToBytes();
      FAIL() << "no error";
    } catch (const rtl::EDatabaseError& e) {
      EXPECT_EQ(e.Message(),
                "CdsTemporal: No se puede escribir el paquete de datos XML: el valor "
                "del campo NOMBRE tiene caracteres que XML no admite");
    }
    TClientDataSet byName;
    byName.FieldDefs().Add("N" + text, ftString, 20);
    byName.CreateDataSet();
    EXPECT_THROW(byName.SaveToBytes(), rtl::EDatabaseError);
  }
}

TEST(DataPacket, FileRoundTripReplacesTheFile) {
  testsupport::TempHome home;
  const QString file = home.file("export.xml");
  home.write("export.xml", "viejo");
  TClientDataSet ds;
  Fill(ds);
  ds.SaveToFile(file);
  TClientDataSet back;
  back.LoadFromFile(file);
  EXPECT_EQ(Rows(back), Rows(ds));
  EXPECT_THROW(back.LoadFromFile(home.file("no/existe.xml")), rtl::EInOutError);
  EXPECT_THROW(ds.SaveToFile(home.file("no/existe/x.xml")), rtl::EInOutError);
}

}  // namespace
