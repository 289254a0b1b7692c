/*
 * Checks how a date-time value is written as text: by an explicit pattern, by the patterns of a
 * settings object and by the process-wide settings. The first tables pass a value through
 * FormatDateTime and the ToStr functions and compare the text. The last part covers settings taken
 * from the system locale: a test starts its own binary again under another LC_ALL, the child
 * prints one line built by Describe, and the parent compares it. The test that edits the shared
 * settings has to put them back.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <ostream>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatSettings.h"

namespace {

// Wednesday 2024-06-05, in the morning and in the evening.
const double kMorning = rtl::EncodeDateTime(2024, 6, 5, 9, 7, 3, 45);
const double kEvening = rtl::EncodeDateTime(2024, 6, 5, 21, 7, 3, 45);
const double kMidnight = rtl::EncodeDate(2024, 6, 5);
const double kNoon = rtl::EncodeDateTime(2024, 6, 5, 12, 0, 0, 0);

struct PatternRow {
  const char* name;
  const char* format;
  double value;
  const char* expected;
  // Separators replacing the defaults when set.
  char16_t dateSeparator = 0;
  char16_t timeSeparator = 0;
};

std::ostream& operator<<(std::ostream& os, const PatternRow& r) { return os << r.name; }

class Patterns : public testing::TestWithParam<PatternRow> {};

TEST_P(Patterns, WriteTheValue) {
  const PatternRow& row = GetParam();
  rtl::TFormatSettings settings;
  if (row.dateSeparator) settings.DateSeparator = QChar(row.dateSeparator);
  if (row.timeSeparator) settings.TimeSeparator = QChar(row.timeSeparator);
  EXPECT_EQ(rtl::FormatDateTime(QString::fromUtf8(row.format), row.value, settings),
            QString::fromUtf8(row.expected));
}

// One or two m's are minutes when the last field before them is an hour, with quoted text not
// counting, and the month otherwise; mmm is a name even after an hour. A 12-hour marker acts
// backwards on its hour, so at 21:07 "hh am/pm hh" gives 09 pm 21, and hours 0 and 12 both show as
// 12. Slash and colon stand for the settings' separators unless quoted.
INSTANTIATE_TEST_SUITE_P(
    Spread, Patterns,
    testing::Values(
        PatternRow{"day_month_year", "dd/mm/yyyy", kMorning, "05/06/2024"},
        PatternRow{"no_leading_zeros", "d/m/yy", kMorning, "5/6/24"},
        PatternRow{"iso_like", "yyyy-mm-dd hh:nn:ss", kMorning, "2024-06-05 09:07:03"},
        PatternRow{"m_after_h_is_minutes", "hh:mm", kMorning, "09:07"},
        PatternRow{"m_after_h_without_zeros", "h:m", kMorning, "9:7"},
        PatternRow{"m_after_h_across_literal_text", "hh' h 'mm", kMorning, "09 h 07"},
        PatternRow{"m_before_h_is_the_month", "mm hh", kMorning, "06 09"},
        PatternRow{"m_after_seconds_is_the_month", "hh:nn:ss mm", kMorning, "09:07:03 06"},
        PatternRow{"mmm_after_h_is_a_name", "hh mmm", kMorning, "09 jun"},
        PatternRow{"am_pm_morning", "h:nn am/pm", kMorning, "9:07 am"},
        PatternRow{"am_pm_evening", "h:nn am/pm", kEvening, "9:07 pm"},
        PatternRow{"am_pm_upper", "hh:nn AM/PM", kEvening, "09:07 PM"},
        PatternRow{"am_pm_mixed_case", "h Am/pM", kEvening, "9 pM"},
        PatternRow{"a_p", "h a/p", kEvening, "9 p"},
        PatternRow{"a_p_upper", "h A/P", kMorning, "9 A"},
        PatternRow{"ampm_strings", "h ampm", kEvening, "9 p.m."},
        PatternRow{"noon_is_12_pm", "h am/pm", kNoon, "12 pm"},
        PatternRow{"midnight_is_12_am", "hh am/pm", kMidnight, "12 am"},
        PatternRow{"marker_rules_only_its_hour", "hh am/pm hh", kEvening, "09 pm 21"},
        PatternRow{"milliseconds_padded", "zzz", kMorning, "045"},
        PatternRow{"milliseconds", "s.z", kMorning, "3.45"},
        PatternRow{"double_quoted_text", "\"Fecha: \"dd", kMorning, "Fecha: 05"},
        PatternRow{"single_quoted_letters", "'dd/mm am/pm' yyyy", kMorning, "dd/mm am/pm 2024"},
        PatternRow{"unclosed_quote_runs_to_the_end", "dd 'de mes", kMorning, "05 de mes"},
        PatternRow{"other_characters_as_is", "[dd]#", kMorning, "[05]#"},
        PatternRow{"upper_case", "DD/MM/YYYY HH:NN:SS", kMorning, "05/06/2024 09:07:03"},
        PatternRow{"day_names", "ddd dddd", kMorning, "mié miércoles"},
        PatternRow{"month_names", "mmm mmmm", kMorning, "jun junio"},
        PatternRow{"short_date", "ddddd", kMorning, "05/06/2024"},
        PatternRow{"long_date", "dddddd", kMorning, "miércoles, 5 de junio de 2024"},
        PatternRow{"short_time", "t", kMorning, "09:07"},
        PatternRow{"long_time", "tt", kMorning, "09:07:03"},
        PatternRow{"c_with_time", "c", kMorning, "05/06/2024 09:07:03"},
        PatternRow{"c_at_midnight", "c", kMidnight, "05/06/2024"},
        PatternRow{"empty_is_c", "", kMorning, "05/06/2024 09:07:03"},
        PatternRow{"one_y_is_two_digits", "y", kMorning, "24"},
        PatternRow{"three_y_are_four_digits", "yyy", kMorning, "2024"},
        PatternRow{"year_one_padded", "yyyy yy", -693593.0, "0001 01"},
        PatternRow{"rounds_to_next_midnight", "dd/mm/yyyy hh:nn:ss.zzz", 0.99999999999,
                   "31/12/1899 00:00:00.000"},
        PatternRow{"before_day_zero", "dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
        PatternRow{"separators_from_settings", "dd/mm/yyyy hh:nn", kMorning, "05-06-2024 09.07",
                   u'-', u'.'},
        PatternRow{"separators_inside_named_patterns", "c", kMorning, "05-06-2024 09.07.03", u'-',
                   u'.'},
        PatternRow{"quoted_separators_stay", "dd'/'mm", kMorning, "05/06", u'-'}),
    [](const auto& info) { return std::string(info.param.name); });

// A settings pattern that names itself must not recurse without end.
TEST(FormatDateTime, SelfNamingSettingsPatternsEnd) {
  rtl::TFormatSettings settings;
  // The value has a time, so c needs both the short date and the long time, and the two patterns
  // lead back to themselves. The text isn't compared; what counts is that the call returns.
  settings.ShortDateFormat = QStringLiteral("c");
  settings.LongTimeFormat = QStringLiteral("tt");
  EXPECT_NO_THROW(rtl::FormatDateTime(QStringLiteral("c"), kMorning, settings));
  settings.ShortDateFormat = QStringLiteral("[ddddd]");
  // The request expands the pattern, the ddddd inside expands it once more, and the one inside
  // that writes nothing: two pairs of brackets around an empty middle.
  EXPECT_EQ(rtl::FormatDateTime(QStringLiteral("ddddd"), kMorning, settings),
            QStringLiteral("[[]]"));
}

// Short names and missing names in edited settings write nothing rather than crash.
TEST(FormatDateTime, EditedNameListsAreSafe) {
  rtl::TFormatSettings settings;
  settings.LongMonthNames.clear();
  // The list starts on Sunday and has one entry, while 2024-06-05 is a Wednesday, the fourth, so
  // the lookup falls past the end.
  settings.ShortDayNames = QStringList{QStringLiteral("D")};
  EXPECT_EQ(rtl::FormatDateTime(QStringLiteral("[mmmm][ddd]"), kMorning, settings),
            QStringLiteral("[][]"));
}

struct ToStrRow {
  const char* name;
  double value;
  const char* date;
  const char* time;
  const char* dateTime;
};

std::ostream& operator<<(std::ostream& os, const ToStrRow& r) { return os << r.name; }

class ToStr : public testing::TestWithParam<ToStrRow> {};

TEST_P(ToStr, UseTheSettingsPatterns) {
  const ToStrRow& row = GetParam();
  rtl::TFormatSettings settings;
  settings.ShortDateFormat = QStringLiteral("d/m/yyyy");
  settings.LongTimeFormat = QStringLiteral("h:nn:ss");
  EXPECT_EQ(rtl::DateToStr(row.value, settings), QString::fromUtf8(row.date));
  EXPECT_EQ(rtl::TimeToStr(row.value, settings), QString::fromUtf8(row.time));
  EXPECT_EQ(rtl::DateTimeToStr(row.value, settings), QString::fromUtf8(row.dateTime));
}

// DateTimeToStr leaves the time out at midnight, while TimeToStr still writes 0:00:00. Midnight
// has to be judged on the rounded value: a hair before the end of the 5th is written as the 6th,
// with no time.
INSTANTIATE_TEST_SUITE_P(
    Values, ToStr,
    testing::Values(ToStrRow{"morning", kMorning, "5/6/2024", "9:07:03", "5/6/2024 9:07:03"},
                    ToStrRow{"midnight", kMidnight, "5/6/2024", "0:00:00", "5/6/2024"},
                    ToStrRow{"a_hair_before_midnight", kMidnight + 0.99999999999, "6/6/2024",
                             "0:00:00", "6/6/2024"},
                    ToStrRow{"time_only", 0.75, "30/12/1899", "18:00:00", "30/12/1899 18:00:00"}),
    [](const auto& info) { return std::string(info.param.name); });

// The forms without settings follow the process-wide set, and changes to it.
TEST(FormatDateTime, ProcessWideSettings) {
  rtl::TFormatSettings& global = rtl::FormatSettings();
  // A copy and not a reference, as the edits below go through global. The checks before the
  // restore are EXPECTs, which don't return early and so can't skip it.
  const rtl::TFormatSettings saved = global;
  global.ShortDateFormat = QStringLiteral("yyyy/mm/dd");
  // The pattern keeps its slashes; this character takes their place on output.
  global.DateSeparator = u'.';
  EXPECT_EQ(rtl::DateToStr(kMorning), QStringLiteral("2024.06.05"));
  EXPECT_EQ(rtl::FormatDateTime(QStringLiteral("c"), kMidnight), QStringLiteral("2024.06.05"));
  global = saved;
  // Holds while the process-wide set starts out equal to the defaults, so edits left behind by an
  // earlier test would show up here.
  EXPECT_EQ(rtl::DateTimeToStr(kMorning), rtl::DateTimeToStr(kMorning, rtl::TFormatSettings()));
}

// What FromSystem takes from the system locale. The locale is read once per process, so
// each row runs this test binary again under LC_ALL and reads the settings it prints.
constexpr char kChildVariable[] = "ZENTIA_RTL_SETTINGS_CHILD";

// Gives one line that can be picked out of the child's output. The thousand separator is written
// in hex because a no-break space, a0, would look like a blank. The names taken show where the
// lists begin and end: January to December, Sunday to Saturday. For a missing entry value returns
// an empty string.
QString Describe(const rtl::TFormatSettings& s) {
  return QStringList{s.ShortDateFormat,
                     s.DateSeparator,
                     s.TimeSeparator,
                     s.DecimalSeparator,
                     QString::number(s.ThousandSeparator.unicode(), 16),
                     s.ShortMonthNames.value(0),
                     s.LongMonthNames.value(11),
                     s.ShortDayNames.value(0),
                     s.LongDayNames.value(6)}
      .join(u'|');
}

struct LocaleRow {
  const char* locale;
  const char* expected;
};

std::ostream& operator<<(std::ostream& os, const LocaleRow& r) { return os << r.locale; }

class FromSystem : public testing::TestWithParam<LocaleRow> {};

TEST_P(FromSystem, MapsTheSystemLocale) {
  // The parent sets this variable for the child alone. The child prints and returns here, which
  // keeps it from starting another process in turn.
  if (qEnvironmentVariableIsSet(kChildVariable)) {
    printf("SETTINGS=%s\n", Describe(rtl::TFormatSettings::FromSystem()).toUtf8().constData());
    return;
  }
  QProcess child;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kChildVariable), QStringLiteral("1"));
  // LC_ALL outranks LANG and the separate LC_ categories, so the row decides the locale.
  env.insert(QStringLiteral("LC_ALL"), QString::fromUtf8(GetParam().locale));
  env.remove(QStringLiteral("LANG"));
  child.setProcessEnvironment(env);
  // The names include the instantiation and the row, as in
  // Locales/FromSystem.MapsTheSystemLocale/es_ES, so the child runs this one row.
  const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                             .arg(testing::UnitTest::GetInstance()->current_test_suite()->name(),
                                  testing::UnitTest::GetInstance()->current_test_info()->name());
  // The path is available only while a QCoreApplication exists in this process.
  child.start(QCoreApplication::applicationFilePath(), {filter});
  // Also false when the child couldn't be started, not just after 30 seconds.
  ASSERT_TRUE(child.waitForFinished(30000));
  const QString output = QString::fromUtf8(child.readAllStandardOutput());
  const qsizetype at = output.indexOf(QStringLiteral("SETTINGS="));
  ASSERT_GE(at, 0) << output.toStdString();
  // 9 is the length of "SETTINGS=". GoogleTest prints lines of its own around this one, so the
  // text ends at the first line break.
  const QString line = output.mid(at + 9).section(u'\n', 0, 0);
  EXPECT_EQ(line, QString::fromUtf8(GetParam().expected));
}

// The patterns hold / and the locale's own sign is kept apart: German has dd/mm/yy with the
// separator '.'. Hungarian keeps its blanks and the closing sign as well. The C row expects
// Spanish names and a four-digit year.
INSTANTIATE_TEST_SUITE_P(
    Locales, FromSystem,
    testing::Values(LocaleRow{"C.UTF-8", "dd/mm/yyyy|/|:|.|2c|ene|diciembre|dom|sábado"},
                    LocaleRow{"es_ES.UTF-8", "d/m/yy|/|:|,|2e|ene|diciembre|dom|sábado"},
                    LocaleRow{"de_DE.UTF-8", "dd/mm/yy|.|:|,|2e|Jan.|Dezember|So.|Samstag"},
                    LocaleRow{"en_US.UTF-8", "m/d/yy|/|:|.|2c|Jan|December|Sun|Saturday"},
                    LocaleRow{"fi_FI.UTF-8", "d/m/yyyy|.|.|,|a0|tammik.|joulukuuta|su|lauantaina"},
                    LocaleRow{"hu_HU.UTF-8", "yyyy/ mm/ dd/|.|:|,|a0|jan.|december|V|szombat"}),
    [](const auto& info) {
      // Test names can't hold dots or hyphens, so the encoding is cut off: es_ES.UTF-8 becomes
      // es_ES.
      return QString::fromUtf8(info.param.locale).section(u'.', 0, 0).toStdString();
    });

}  // namespace
