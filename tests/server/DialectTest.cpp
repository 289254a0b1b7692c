/*
 * Checks how declared SQLite column types become field types and sizes, and how values pass
 * through statements run by QtSql. The first part is a table of declarations given to
 * SqliteDialect::DeclaredType. The second opens a database through a dialect that uses the base
 * class's statements, writes one full row and one of nulls with an Executor, and reads both back.
 */
#include <gtest/gtest.h>

#include <QSqlDatabase>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "server/Executor.h"
#include "server/SqliteDialect.h"
#include "tests/server/Printers.h"
#include "tests/support/TempHome.h"

namespace {

using protocol::FieldType;

struct DeclaredCase {
  const char* declared;
  FieldType type;
  int size;
};
std::ostream& operator<<(std::ostream& os, const DeclaredCase& c) { return os << c.declared; }

class DeclaredTypes : public ::testing::TestWithParam<DeclaredCase> {};

// Free statements are typed from the declared column types: a date read as text, or a
// fixed text without its size, breaks the fields bound to it.
TEST_P(DeclaredTypes, GiveFieldTypeAndSize) {
  const DeclaredCase& c = GetParam();
  // Starts at a value no case expects, so a DeclaredType that leaves the size unset fails even
  // where 0 is right.
  int size = -1;
  EXPECT_EQ(server::SqliteDialect::DeclaredType(QString::fromUtf8(c.declared), &size), c.type);
  EXPECT_EQ(size, c.size);
}

// The cases vary letter case and blanks inside the parentheses. A number there is a size only for
// texts: NUMERIC(15,2) is a Float of size 0. An empty declaration gives Unknown.
INSTANTIATE_TEST_SUITE_P(Dialect, DeclaredTypes,
                         ::testing::Values(DeclaredCase{"CHAR(8)", FieldType::FixedChar, 8},
                                           DeclaredCase{"varchar( 40 )", FieldType::String, 40},
                                           DeclaredCase{"NVARCHAR(120)", FieldType::String, 120},
                                           DeclaredCase{"TEXT", FieldType::Memo, 0},
                                           DeclaredCase{"SMALLINT", FieldType::SmallInt, 0},
                                           DeclaredCase{"INTEGER", FieldType::Integer, 0},
                                           DeclaredCase{"BIGINT", FieldType::LargeInt, 0},
                                           DeclaredCase{"NUMERIC(15,2)", FieldType::Float, 0},
                                           DeclaredCase{"FLOAT", FieldType::Float, 0},
                                           DeclaredCase{"DATETIME", FieldType::DateTime, 0},
                                           DeclaredCase{"date", FieldType::DateTime, 0},
                                           DeclaredCase{"BLOB", FieldType::Blob, 0},
                                           DeclaredCase{"BOOLEAN", FieldType::Boolean, 0},
                                           DeclaredCase{"", FieldType::Unknown, 0},
                                           DeclaredCase{"GEOMETRY", FieldType::Unknown, 0}));

// The statements every engine without its own gets: QtSql under the dialect's conversions.
class QtStatements : public server::SqliteDialect {
 public:
  using SqliteDialect::SqliteDialect;
  std::unique_ptr<server::SqlStatement> Prepare(QSqlDatabase& db,
                                                const QString& text) const override {
    // The qualified call bypasses virtual dispatch and runs the base version; an unqualified
    // Prepare would call this function again without end.
    return SqlDialect::Prepare(db, text);
  }
};

TEST(Dialect, QtSqlStatementsBindRunAndRead) {
  testsupport::TempHome home;
  QtStatements dialect(home.file("qt.db"));
  {
    // The inner block makes the connection and the executor go away before removeDatabase, which
    // Qt requires because a connection still in use cannot be removed properly.
    QSqlDatabase db = dialect.Open("dialect-test");
    server::Executor executor(db, dialect);
    executor.Exec("CREATE TABLE T (N INTEGER, F FLOAT, S VARCHAR(10), D DATETIME)");
    const QVariant when = QVariant::fromValue(rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 0));
    EXPECT_EQ(executor.Exec("INSERT INTO T VALUES (?, ?, ?, ?)", {7, 2.5, "siete", when}), 1);
    // A variant holding nullptr and an invalid QVariant must both be stored as NULL.
    EXPECT_EQ(executor.Exec("INSERT INTO T VALUES (?, ?, ?, ?)",
                            {QVariant::fromValue(nullptr), QVariant(), QVariant(), QVariant()}),
              1);
    // SQLite sorts NULL below any number, so descending order puts the row with 7 first and the
    // row of nulls second.
    const protocol::RowSet rows = executor.Select("SELECT N, F, S, D FROM T ORDER BY N DESC");
    ASSERT_EQ(rows.rows.size(), 2);
    EXPECT_EQ(rows.rows[0][0], qint64(7));
    EXPECT_EQ(rows.rows[0][1], 2.5);
    EXPECT_EQ(rows.rows[0][2], "siete");
    EXPECT_EQ(rows.rows[0][3], "2026-12-22 10:15:00") << "QtSql knows no date type of SQLite";
    // A stored NULL comes back as a variant holding nullptr, which callers can tell from an
    // invalid one.
    EXPECT_EQ(rows.rows[1][0].typeId(), QMetaType::Nullptr);
    EXPECT_THROW(executor.Exec("INSERT INTO NADA VALUES (1)"), rtl::EDatabaseError);
  }
  // Connection names are global to the process, so the name is released for later use.
  QSqlDatabase::removeDatabase("dialect-test");
}

}  // namespace
