/*
 * Runs GenerarRMT against real tables to pin down how a company's next number is found and stored.
 * The result is one more than the larger of the stored RMT_MAXI in GN_CORMT and the highest value
 * in the requested column, counted for that company alone, and it becomes the new RMT_MAXI. The
 * other tests cover refused names, a failure halfway and simultaneous callers. The whole suite
 * runs once for each entry of servicestest::kEngines.
 */
#include <gtest/gtest.h>

#include <QList>
#include <algorithm>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "src/services/SequenceNumbers.h"
#include "tests/src/services/SchemaDatabase.h"

namespace {

using services::GenerarRMT;

QVariant Request(int company, const QString& table, const QString& column) {
  return rtl::VarArrayOf({company, table, column});
}

// A counter's state before the request, the table's rows and what the request gives.
struct CounterCase {
  const char* name;
  QVariant counter;  // Unassigned: no counter row; Null: a row without a number
  QList<int> flags;  // RMT_FLAG values of company 1 in GN_DLOGF
  const char* table;
  int expected;
};

class Counters : public servicestest::SchemaDatabaseTest {};

const CounterCase kCases[] = {
    {"NoCounterNoRows", QVariant(), {}, "GN_DLOGF", 1},
    {"NoCounterWithRows", QVariant(), {4, 9}, "GN_DLOGF", 10},
    {"CounterBehindTheData", 10, {25}, "GN_DLOGF", 26},
    {"CounterAheadOfTheData", 30, {25}, "GN_DLOGF", 31},
    {"LowerCaseTableName", 30, {}, "gn_dlogf", 31},
    {"CounterWithoutNumber", rtl::Null(), {7}, "GN_DLOGF", 8},
};

TEST_P(Counters, GiveTheNextNumberAndStoreIt) {
  for (const CounterCase& c : kCases) {
    SCOPED_TRACE(c.name);
    // The cases share one database, so both tables are emptied first; a row left by the previous
    // case would raise the next result.
    Exec("DELETE FROM GN_CORMT");
    Exec("DELETE FROM GN_DLOGF");
    // An unassigned counter inserts no row, while Null inserts a row whose RMT_MAXI is NULL. Both
    // must fall back on the data: flag 7 with a NULL counter gives 8.
    if (!rtl::VarIsEmpty(c.counter)) {
      Db().ExecSQL("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (1, 'GN_DLOGF', ?)",
                   QVariantList{c.counter});
    }
    for (int flag : c.flags)
      Db().ExecSQL("INSERT INTO GN_DLOGF (COD_EMPR, RMT_FLAG) VALUES (1, ?)", QVariantList{flag});
    // Another company's rows and counter do not count.
    Exec("INSERT INTO GN_DLOGF (COD_EMPR, RMT_FLAG) VALUES (2, 500)");
    // 500 and 600 lie above every expected value, so a query that forgot the company would show up
    // as 501 or 601.
    Exec("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (2, 'GN_DLOGF', 600)");

    EXPECT_EQ(GenerarRMT(Db(), Request(1, c.table, "RMT_FLAG")), c.expected);
    EXPECT_EQ(Scalar("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 1").toInt(), c.expected);
    // The request must update an existing row and insert one only when there is none. For
    // gn_dlogf, a case-sensitive lookup would add a second row beside GN_DLOGF.
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_CORMT WHERE COD_EMPR = 1").toInt(), 1);
    EXPECT_EQ(Scalar("SELECT NOM_TABL FROM GN_CORMT WHERE COD_EMPR = 1").toString(), "GN_DLOGF");
    EXPECT_EQ(Scalar("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 2").toInt(), 600);
  }
}

TEST_P(Counters, RefuseNamesThatAreNotPlainNames) {
  for (const char* table : {"GN_DLOGF; DELETE FROM GN_CORMT", "GN_DLOGF WHERE 1=1 --", ""}) {
    SCOPED_TRACE(table);
    EXPECT_THROW(GenerarRMT(Db(), Request(1, table, "RMT_FLAG")), rtl::EDatabaseError);
  }
  EXPECT_THROW(GenerarRMT(Db(), Request(1, "GN_DLOGF", "RMT_FLAG) FROM GN_USUAR --")),
               rtl::EDatabaseError);
  EXPECT_THROW(GenerarRMT(Db(), QVariant(5)), rtl::EDatabaseError);
  // A refused request must not leave a counter row behind.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM GN_CORMT").toInt(), 0);
}

TEST_P(Counters, AFailureAfterTheReadLeavesTheCounterAsItWas) {
  Exec("INSERT INTO GN_CORMT (COD_EMPR, NOM_TABL, RMT_MAXI) VALUES (1, 'GN_DLOGF', 10)");
  // NO_EXISTE is a well-formed name, so it is the missing column that makes this request fail.
  EXPECT_THROW(GenerarRMT(Db(), Request(1, "GN_DLOGF", "NO_EXISTE")), rtl::EDatabaseError);
  EXPECT_EQ(Scalar("SELECT RMT_MAXI FROM GN_CORMT").toInt(), 10);
  EXPECT_FALSE(Db().InTransaction());
  EXPECT_EQ(GenerarRMT(Db(), Request(1, "GN_DLOGF", "RMT_FLAG")), 11) << "the connection works on";
}

TEST_P(Counters, NeverGiveTheSameNumberTwiceToSimultaneousRequests) {
  constexpr int kThreads = 8, kEach = 125;
  std::mutex mutex;
  std::vector<qint32> numbers;
  QStringList errors;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      std::vector<qint32> mine;
      // An exception that leaves a std::thread function ends the process, so failures are
      // collected here and reported after the joins.
      try {
        // A connection per thread makes the requests compete inside the database.
        const std::unique_ptr<data::SDatabase> db = Connect();
        for (int i = 0; i < kEach; ++i)
          mine.push_back(GenerarRMT(*db, Request(3, "GN_DLOGF", "RMT_FLAG")));
      } catch (const rtl::Exception& e) {
        std::lock_guard lock(mutex);
        errors << e.Message();
      }
      std::lock_guard lock(mutex);
      numbers.insert(numbers.end(), mine.begin(), mine.end());
    });
  }
  for (std::thread& t : threads) t.join();
  ASSERT_TRUE(errors.isEmpty()) << errors.join("\n").toStdString();
  // adjacent_find sees only neighbouring repeats, hence the sort. 1000 distinct numbers from 1 to
  // 1000 also prove that none was skipped.
  std::sort(numbers.begin(), numbers.end());
  ASSERT_EQ(numbers.size(), size_t(kThreads * kEach));
  EXPECT_EQ(std::adjacent_find(numbers.begin(), numbers.end()), numbers.end()) << "a repeat";
  EXPECT_EQ(numbers.front(), 1);
  EXPECT_EQ(numbers.back(), kThreads * kEach);
  EXPECT_EQ(Scalar("SELECT RMT_MAXI FROM GN_CORMT WHERE COD_EMPR = 3").toInt(), kThreads * kEach);
}

INSTANTIATE_TEST_SUITE_P(Engines, Counters, ::testing::ValuesIn(servicestest::kEngines),
                         servicestest::EngineLabel);

}  // namespace
