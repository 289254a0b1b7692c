#include <gtest/gtest.h>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "server/IsoDateTime.h"
#include "tests/server/Printers.h"

namespace {

using namespace server;

struct IsoCase {
  const char* name;
  rtl::TDateTime value;
  const char* text;
};
std::ostream& operator<<(std::ostream& os, const IsoCase& c) { return os << c.name; }

class IsoDates : public ::testing::TestWithParam<IsoCase> {};

// The stored form decides what a typed date literal matches and how rows sort; it must be
// the short form exactly, and read back to the same value (a row condition compares it).
TEST_P(IsoDates, EncodeAndDecode) {
  const IsoCase& c = GetParam();
  EXPECT_EQ(EncodeIsoDateTime(c.value), QString::fromUtf8(c.text));
  rtl::TDateTime back;
  ASSERT_TRUE(DecodeIsoDateTime(QString::fromUtf8(c.text), back));
  EXPECT_EQ(EncodeIsoDateTime(back), QString::fromUtf8(c.text));
  EXPECT_NEAR(back.Days(), c.value.Days(), 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Iso, IsoDates,
    ::testing::Values(
        IsoCase{"midnight", rtl::EncodeDate(2026, 12, 22), "2026-12-22"},
        IsoCase{"seconds", rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 0), "2026-12-22 10:15:00"},
        IsoCase{"milliseconds", rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 250),
                "2026-12-22 10:15:00.250"},
        IsoCase{"one_ms_before_midnight", rtl::EncodeDateTime(2026, 12, 31, 23, 59, 59, 999),
                "2026-12-31 23:59:59.999"},
        IsoCase{"before_1899", rtl::EncodeDateTime(1850, 3, 1, 6, 0, 0, 0), "1850-03-01 06:00:00"},
        IsoCase{"year_one", rtl::EncodeDate(1, 1, 1), "0001-01-01"}));

struct ReadCase {
  const char* name;
  const char* text;
  bool ok;
};
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

class IsoReads : public ::testing::TestWithParam<ReadCase> {};

// Hand-written values come in other shapes; garbage must not turn into a date.
TEST_P(IsoReads, AcceptsOnlyIsoShapes) {
  const ReadCase& c = GetParam();
  rtl::TDateTime value = 123.0;
  EXPECT_EQ(DecodeIsoDateTime(QString::fromUtf8(c.text), value), c.ok);
  if (!c.ok) {
    EXPECT_EQ(value.Days(), 123.0);
  }
}

INSTANTIATE_TEST_SUITE_P(Iso, IsoReads,
                         ::testing::Values(ReadCase{"t_separator", "2026-12-22T10:15:00", true},
                                           ReadCase{"no_seconds", "2026-12-22 10:15", true},
                                           ReadCase{"time_only", "10:15:30", true},
                                           ReadCase{"day_month_year", "22/12/2026", false},
                                           ReadCase{"impossible_day", "2026-02-30", false},
                                           ReadCase{"trailing_text", "2026-12-22 x", false},
                                           ReadCase{"empty", "", false}));

// Text order is time order, so ORDER BY and BETWEEN on the stored text are right.
TEST(Iso, TextOrderIsTimeOrder) {
  const rtl::TDateTime values[] = {rtl::EncodeDate(2026, 1, 9),
                                   rtl::EncodeDateTime(2026, 1, 9, 0, 0, 1, 0),
                                   rtl::EncodeDateTime(2026, 1, 9, 0, 0, 1, 5),
                                   rtl::EncodeDate(2026, 1, 10), rtl::EncodeDate(2026, 10, 1)};
  for (size_t i = 1; i < std::size(values); ++i) {
    EXPECT_LT(EncodeIsoDateTime(values[i - 1]), EncodeIsoDateTime(values[i])) << i;
  }
}

TEST(Iso, OutOfRangeIsRefused) { EXPECT_THROW(EncodeIsoDateTime(1e12), rtl::EConvertError); }

}  // namespace
