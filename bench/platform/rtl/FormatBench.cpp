// Number and date patterns against Qt's own formatting of the same values: every grid cell
// and exported amount goes through these, so they must stay within a small factor of it.
#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <vector>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"

namespace {

// Spreads 1000 distinct amounts between -250000 and about 1087000, so that signs and digit counts
// vary while each run sees the same values. For i = 1 the result is 7919 * 13.37 - 250000 =
// -144122.97.
std::vector<double> Amounts() {
  std::vector<double> values;
  values.reserve(1000);
  for (int i = 0; i < 1000; ++i) values.push_back((i * 7919 % 100000) * 13.37 - 250000.0);
  return values;
}

// The fractional step changes the time of day along with the date: the second value, 45001.37,
// lies 0.37 of a day past midnight, at 08:52:48.
std::vector<rtl::TDateTime> Dates() {
  std::vector<rtl::TDateTime> values;
  values.reserve(1000);
  for (int i = 0; i < 1000; ++i) values.push_back(45000.0 + i * 1.37);
  return values;
}

rtl::TFormatSettings Settings() {
  rtl::TFormatSettings s;
  s.DecimalSeparator = u'.';
  s.ThousandSeparator = u',';
  return s;
}

void FormatFloatGrouped(benchmark::State& state) {
  const auto values = Amounts();
  const auto settings = Settings();
  const QString pattern = QStringLiteral("#,##0.00");
  for (auto _ : state)
    for (double v : values) benchmark::DoNotOptimize(rtl::FormatFloat(pattern, v, settings));
  // One iteration formats the whole list, so counting its values gives a rate per value.
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(FormatFloatGrouped);

void ReferenceQLocaleGrouped(benchmark::State& state) {
  const auto values = Amounts();
  const QLocale locale(QLocale::English, QLocale::UnitedStates);
  for (auto _ : state)
    for (double v : values) benchmark::DoNotOptimize(locale.toString(v, 'f', 2));
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(ReferenceQLocaleGrouped);

void FormatDateTimeFull(benchmark::State& state) {
  const auto values = Dates();
  const auto settings = Settings();
  // Minutes are nn here and mm is the month; Qt's pattern below writes them as mm and MM.
  const QString pattern = QStringLiteral("dd/mm/yyyy hh:nn:ss");
  for (auto _ : state)
    for (auto v : values) benchmark::DoNotOptimize(rtl::FormatDateTime(pattern, v, settings));
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(FormatDateTimeFull);

void ReferenceQDateTimeFull(benchmark::State& state) {
  const auto dates = Dates();
  std::vector<QDateTime> values;
  // Converted ahead of the loop, so that only Qt's formatting is timed.
  for (auto d : dates) values.push_back(rtl::ToQDateTime(d));
  const QString pattern = QStringLiteral("dd/MM/yyyy hh:mm:ss");
  for (auto _ : state)
    for (const auto& v : values) benchmark::DoNotOptimize(v.toString(pattern));
  state.SetItemsProcessed(state.iterations() * values.size());
}
BENCHMARK(ReferenceQDateTimeFull);

}  // namespace

BENCHMARK_MAIN();
