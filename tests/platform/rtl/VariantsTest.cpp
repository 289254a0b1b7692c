/*
 * Checks how the variant helpers tell kinds of QVariant apart, convert them to numbers, booleans
 * and dates, and write them as text. Much of the work is driven by tables: a row holds an input
 * and the answer expected for it, and a scoped trace names the row when a check fails. The typed
 * conversions go through one shared list that turns results into text, so a single loop can
 * compare doubles, integers, booleans and dates. Settings with a dot or a comma are passed
 * explicitly, except where the overloads without settings are the subject; that test changes the
 * process-wide settings inside a fixture.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <functional>
#include <ostream>
#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "tests/support/FormatSettingsFixtures.h"
#include "platform/rtl/Variants.h"

namespace {

using rtl::Extended;

using testsupport::CommaSettings;
using testsupport::DotSettings;

// Wraps a day count as the runtime's own date type, which is a different variant type from a plain
// double or a QDate. Day 45000 is 15/03/2023, and the fraction is the time of day, so 45000.5 is
// noon.
QVariant Date(double days) { return QVariant::fromValue(rtl::TDateTime(days)); }

// One value and the answers the predicates must give for it. At most one flag is true in a row,
// since the kinds exclude each other; dates have none set, so they count neither as text nor as
// numbers.
struct KindRow {
  const char* name;
  QVariant value;
  bool empty, null, array, str, numeric;
};

// Unassigned and Null stay apart, and neither is mistaken for a zero or an empty text
// (QVariant::isNull would call a null QString and a null QDate "null").
TEST(Variants, Kinds) {
  // The null QString, the null QDate and the empty array are the rows that matter most here: they
  // hold nothing useful, yet they have a type, so they must be neither Unassigned nor Null.
  const KindRow rows[] = {
      {"Unassigned", rtl::Unassigned(), true, false, false, false, false},
      {"Null", rtl::Null(), false, true, false, false, false},
      {"null QString", QVariant(QString()), false, false, false, true, false},
      {"empty QString", QVariant(QStringLiteral("")), false, false, false, true, false},
      {"int 0", QVariant(0), false, false, false, false, true},
      {"double", QVariant(1.5), false, false, false, false, true},
      {"qint64", QVariant(qint64{1} << 40), false, false, false, false, true},
      {"bool", QVariant(true), false, false, false, false, true},
      {"date", Date(45000), false, false, false, false, false},
      {"null QDate", QVariant(QDate()), false, false, false, false, false},
      {"array", rtl::VarArrayOf({1, 2}), false, false, true, false, false},
      {"empty array", rtl::VarArrayOf({}), false, false, true, false, false},
  };
  for (const KindRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rtl::VarIsEmpty(row.value), row.empty);
    // VarIsClear shares the expectation of VarIsEmpty, so Null must not count as clear.
    EXPECT_EQ(rtl::VarIsClear(row.value), row.empty);
    EXPECT_EQ(rtl::VarIsNull(row.value), row.null);
    EXPECT_EQ(rtl::VarIsEmptyOrNull(row.value), row.empty || row.null);
    EXPECT_EQ(rtl::VarIsArray(row.value), row.array);
    EXPECT_EQ(rtl::VarIsStr(row.value), row.str);
    EXPECT_EQ(rtl::VarIsNumeric(row.value), row.numeric);
  }
}

// The type must match exactly: an int is not accepted as a double, although it would convert.
// Unassigned matches the invalid QMetaType and Null does not, which keeps the two apart here as
// well. The form taking a list succeeds when one of its types matches.
TEST(Variants, VarIsType) {
  EXPECT_TRUE(rtl::VarIsType(QVariant(5), QMetaType::fromType<int>()));
  EXPECT_FALSE(rtl::VarIsType(QVariant(5), QMetaType::fromType<double>()));
  EXPECT_TRUE(rtl::VarIsType(rtl::Unassigned(), QMetaType()));
  EXPECT_FALSE(rtl::VarIsType(rtl::Null(), QMetaType()));
  EXPECT_TRUE(rtl::VarIsType(Date(1), QMetaType::fromType<rtl::TDateTime>()));
  EXPECT_TRUE(rtl::VarIsType(QVariant(QStringLiteral("x")),
                             {QMetaType::fromType<int>(), QMetaType::fromType<QString>()}));
  EXPECT_FALSE(rtl::VarIsType(QVariant(1.5), {QMetaType::fromType<int>()}));
}

// One conversion, applied to a variant, giving its result as text so rows can compare.
struct Conversion {
  const char* name;
  const char* target;  // the type name conversion errors show
  std::function<std::string(const QVariant&)> apply;
};

// The order of the entries matters: the test of Unassigned below pairs its expected texts with
// them by position. std::to_string writes floating-point values with six decimals, hence texts
// such as "12.500000" in the tables.
const Conversion kConversions[] = {
    {"VarToDouble", "Double",
     [](const QVariant& v) { return std::to_string(rtl::VarToDouble(v, DotSettings())); }},
    {"VarToExtended", "Double",
     [](const QVariant& v) {
       // The cast gives up whatever precision Extended has beyond double, so these rows cannot
       // show it; ExtendedKeepsItsPrecision compares the value itself.
       return std::to_string(static_cast<double>(rtl::VarToExtended(v, DotSettings())));
     }},
    {"VarToInt", "Integer",
     [](const QVariant& v) { return std::to_string(rtl::VarToInt(v, DotSettings())); }},
    {"VarToBool", "Boolean",
     [](const QVariant& v) {
       return std::string(rtl::VarToBool(v, DotSettings()) ? "true" : "false");
     }},
    {"VarToDateTime", "Date",
     [](const QVariant& v) { return std::to_string(rtl::VarToDateTime(v, DotSettings()).Days()); }},
};

// Unassigned reads as zero, false or a zero date; Null is no value at all and raises.
TEST(Variants, UnassignedAndNullThroughEveryConversion) {
  // Parallel to kConversions, entry by entry. A conversion added there needs its text here at the
  // same position, or i runs past the end of this array.
  const char* unassigned[] = {"0.000000", "0.000000", "0", "false", "0.000000"};
  int i = 0;
  for (const Conversion& conversion : kConversions) {
    SCOPED_TRACE(conversion.name);
    EXPECT_EQ(conversion.apply(rtl::Unassigned()), unassigned[i++]);
    try {
      conversion.apply(rtl::Null());
      // ADD_FAILURE records the failure and lets the loop go on to the next conversion, where FAIL
      // would leave the test.
      ADD_FAILURE() << "Null converted";
    } catch (const rtl::EVariantTypeCastError& e) {
      EXPECT_EQ(e.Message().toStdString(),
                std::string("No se puede convertir una variante de tipo (Null) en tipo (") +
                    conversion.target + ")");
    }
  }
  EXPECT_EQ(rtl::VarToStr(rtl::Unassigned()).toStdString(), "");
  EXPECT_EQ(rtl::VarToStr(rtl::Null()).toStdString(), "");
  // Only Null takes the default, as the runtime does.
  EXPECT_EQ(rtl::VarToStrDef(rtl::Null(), QStringLiteral("n/d")).toStdString(), "n/d");
  // Unassigned is written as empty text even though a default is offered.
  EXPECT_EQ(rtl::VarToStrDef(rtl::Unassigned(), QStringLiteral("n/d")).toStdString(), "");
  EXPECT_EQ(rtl::VarToStrDef(QVariant(5), QStringLiteral("n/d")).toStdString(), "5");
}

// The conversion is chosen by its name in kConversions. With fails set, expected holds the source
// type the error message must show instead of a result.
struct ConversionRow {
  const char* conversion;
  const char* name;
  QVariant value;
  const char* expected;  // the result, or the source type named by the cast error
  bool fails = false;
};

// Gives the trace a readable row: the text "abc" passed to VarToInt shows as VarToInt("abc") ->
// error from String.
std::ostream& operator<<(std::ostream& os, const ConversionRow& row) {
  return os << row.conversion << "(" << row.name << ") -> " << (row.fails ? "error from " : "")
            << row.expected;
}

TEST(Variants, TypedConversions) {
  const QVariant text = QVariant(QStringLiteral("abc"));
  // True counts as -1 when read as a number. Text is read with dot settings, so "12,5" is refused,
  // while outer blanks are accepted. VarToInt also takes fractional text and hexadecimal with a
  // dollar sign: "12.5" lies halfway and goes to the even 12, and "$10" is 16. VarToBool does not
  // round first, so 0.25 is true. A QDateTime at 18:00 gives the fraction 0.75.
  const ConversionRow rows[] = {
      {"VarToDouble", "\"12.5\"", QStringLiteral("12.5"), "12.500000"},
      {"VarToDouble", "\" 12.5 \"", QStringLiteral(" 12.5 "), "12.500000"},
      {"VarToDouble", "\"12,5\"", QStringLiteral("12,5"), "String", true},
      {"VarToDouble", "\"abc\"", text, "String", true},
      {"VarToDouble", "\"\"", QStringLiteral(""), "String", true},
      {"VarToDouble", "True", true, "-1.000000"},
      {"VarToDouble", "False", false, "0.000000"},
      {"VarToDouble", "qint64", qint64{1} << 40, "1099511627776.000000"},
      {"VarToDouble", "date", Date(45000.5), "45000.500000"},
      {"VarToDouble", "array", rtl::VarArrayOf({1}), "Array Variant", true},
      {"VarToExtended", "\"0.1\"", QStringLiteral("0.1"), "0.100000"},
      {"VarToInt", "2.5", 2.5, "2"},  // half to even, as the runtime's Round
      {"VarToInt", "3.5", 3.5, "4"},
      {"VarToInt", "-2.5", -2.5, "-2"},
      {"VarToInt", "2.6", 2.6, "3"},
      {"VarToInt", "True", true, "-1"},
      {"VarToInt", "\"12\"", QStringLiteral("12"), "12"},
      {"VarToInt", "\"$10\"", QStringLiteral("$10"), "16"},
      {"VarToInt", "\"12.5\"", QStringLiteral("12.5"), "12"},
      {"VarToInt", "\"abc\"", text, "String", true},
      {"VarToInt", "float 1.5f", 1.5f, "2"},
      {"VarToInt", "date", Date(45000.75), "45001"},
      {"VarToBool", "0", 0, "false"},
      {"VarToBool", "5", 5, "true"},
      {"VarToBool", "0.25", 0.25, "true"},
      {"VarToBool", "\"true\"", QStringLiteral("true"), "true"},
      {"VarToBool", "\"FALSE\"", QStringLiteral("FALSE"), "false"},
      {"VarToBool", "\"0\"", QStringLiteral("0"), "false"},
      {"VarToBool", "\"-1\"", QStringLiteral("-1"), "true"},
      {"VarToBool", "\"yes\"", QStringLiteral("yes"), "String", true},
      {"VarToDateTime", "45000.5", 45000.5, "45000.500000"},
      {"VarToDateTime", "date", Date(45000.25), "45000.250000"},
      {"VarToDateTime", "QDate", QDate(2023, 3, 15), "45000.000000"},
      {"VarToDateTime", "QDateTime", QDateTime(QDate(2023, 3, 15), QTime(18, 0)), "45000.750000"},
      {"VarToDateTime", "\"15/03/2023\"", QStringLiteral("15/03/2023"), "45000.000000"},
      {"VarToDateTime", "\"abc\"", text, "String", true},
  };
  for (const ConversionRow& row : rows) {
    SCOPED_TRACE(::testing::PrintToString(row));
    const Conversion* conversion = nullptr;
    for (const Conversion& c : kConversions) {
      // Made a std::string so that the characters are compared and not the two pointers.
      if (std::string(c.name) == row.conversion) conversion = &c;
    }
    // A misspelt conversion name in a row ends the test here, before the null pointer is used.
    ASSERT_NE(conversion, nullptr);
    if (!row.fails) {
      EXPECT_EQ(conversion->apply(row.value), row.expected);
      continue;
    }
    try {
      conversion->apply(row.value);
      ADD_FAILURE() << "converted";
    } catch (const rtl::EVariantTypeCastError& e) {
      // The message joins the source type from the row with the target type from the conversion,
      // so both halves are checked.
      EXPECT_EQ(e.Message().toStdString(),
                std::string("No se puede convertir una variante de tipo (") + row.expected +
                    ") en tipo (" + conversion->target + ")");
    }
  }
}

TEST(Variants, ExtendedKeepsItsPrecision) {
  // Where long double is wider than double, 0.1L differs from 0.1, so a conversion that passed
  // through double on the way would fail this exact comparison.
  EXPECT_EQ(rtl::VarToExtended(QStringLiteral("0.1"), DotSettings()), 0.1L);
  EXPECT_EQ(rtl::VarToDouble(QStringLiteral("0,1"), CommaSettings()), 0.1);
}

TEST(Variants, OutOfRangeIsAnOverflow) {
  // An int ends at 2147483647. The value 3e9 passes that limit but would fit in 32 unsigned bits,
  // and 2^63 does not fit even in a signed 64-bit integer, so a narrowing cast on the way could
  // turn these into plausible numbers.
  const QVariant rows[] = {QVariant(3e9), QVariant(qint64{1} << 40), QVariant(quint64{1} << 63),
                           QVariant(QStringLiteral("9999999999"))};
  for (const QVariant& value : rows) {
    SCOPED_TRACE(rtl::VarToStr(value, DotSettings()).toStdString());
    EXPECT_THROW(rtl::VarToInt(value, DotSettings()), rtl::EVariantError);
  }
  try {
    // The text is a well-formed number, but double ends near 1.8e308, so the error must speak of
    // overflow and not of a type that cannot be converted.
    rtl::VarToDouble(QStringLiteral("1e400"), DotSettings());
    FAIL() << "no exception";
  } catch (const rtl::EVariantError& e) {
    EXPECT_EQ(e.Message().toStdString(),
              "Desbordamiento al convertir una variante de tipo (String) en tipo (Double)");
  }
}

// The text expected under dot settings and under comma settings. Rows without a decimal part
// expect the same text twice.
struct TextRow {
  const char* name;
  QVariant value;
  const char* dot;
  const char* comma;
};

TEST(Variants, VarToStr) {
  // Doubles are written without their binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 and
  // must read 0.3. The float row guards the widening to double, where 0.1f becomes about
  // 0.100000001. A date at midnight is written without its time.
  const TextRow rows[] = {
      {"int", 42, "42", "42"},
      {"negative qint64", qint64{-9000000000}, "-9000000000", "-9000000000"},
      {"uint64", quint64{18446744073709551615ULL}, "18446744073709551615", "18446744073709551615"},
      {"double", 12.5, "12.5", "12,5"},
      {"sum with binary noise", 0.1 + 0.2, "0.3", "0,3"},
      {"large double", 1e20, "1E20", "1E20"},
      {"float", 0.1f, "0.1", "0,1"},
      {"True", true, "True", "True"},
      {"False", false, "False", "False"},
      {"text", QStringLiteral("año"), "año", "año"},
      {"date and time", Date(45000.5), "15/03/2023 12:00:00", "15/03/2023 12:00:00"},
      {"midnight", Date(45000), "15/03/2023", "15/03/2023"},
  };
  for (const TextRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(rtl::VarToStr(row.value, DotSettings()).toStdString(), row.dot);
    EXPECT_EQ(rtl::VarToStr(row.value, CommaSettings()).toStdString(), row.comma);
  }
}

TEST(Variants, Arrays) {
  const QVariant array = rtl::VarArrayOf({1, QStringLiteral("a"), rtl::Null(), rtl::Unassigned()});
  EXPECT_EQ(rtl::VarArrayLowBound(array), 0);
  EXPECT_EQ(rtl::VarArrayHighBound(array), 3);
  // With a high bound of -1 and a low bound of 0, a loop from low to high does not run for an
  // empty array.
  EXPECT_EQ(rtl::VarArrayHighBound(rtl::VarArrayOf({})), -1);
  // The elements keep Null and Unassigned apart.
  const QVariantList elements = array.toList();
  EXPECT_TRUE(rtl::VarIsNull(elements[2]));
  EXPECT_TRUE(rtl::VarIsEmpty(elements[3]));
  // Unassigned and Null are refused like the integer; neither passes for an empty array.
  for (const QVariant& notArray : {QVariant(5), rtl::Null(), rtl::Unassigned()}) {
    try {
      rtl::VarArrayHighBound(notArray);
      ADD_FAILURE() << "bound of a non-array";
    } catch (const rtl::EVariantError& e) {
      EXPECT_EQ(e.Message().toStdString(), "La variante no es una matriz");
    }
  }
  try {
    rtl::VarToStr(array);
    FAIL() << "array written as text";
  } catch (const rtl::EVariantTypeCastError& e) {
    EXPECT_EQ(e.Message().toStdString(),
              "No se puede convertir una variante de tipo (Array Variant) en tipo (String)");
  }
}

// The overloads without settings read text with the process-wide settings.
class VariantsProcessSettings : public ::testing::Test {
 protected:
  // A new fixture object is built for each test, so this member exists before the body changes the
  // shared settings and is destroyed after it.
  testsupport::ScopedFormatSettings restore_;
};

TEST_F(VariantsProcessSettings, PlainOverloads) {
  // Changes the process-wide object itself, which the calls below must pick up without being
  // handed any settings. The dot then stops being a decimal separator, so "2.5" is refused.
  rtl::FormatSettings().DecimalSeparator = u',';
  EXPECT_EQ(rtl::VarToDouble(QStringLiteral("2,5")), 2.5);
  EXPECT_EQ(rtl::VarToStr(2.5).toStdString(), "2,5");
  EXPECT_THROW(rtl::VarToDouble(QStringLiteral("2.5")), rtl::EVariantTypeCastError);
}

}  // namespace
