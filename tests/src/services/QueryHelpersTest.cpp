/*
 * Runs the query helpers against an embedded server and its SQLite file, with some cases on plain
 * in-memory objects. ServerData holds the two connections, and its Remote and Direct factories
 * make datasets that add to one shared open count, which is how the re-query tests tell a real
 * reopening from a skipped one. Table rows pick the overload, the declared type, the statement or
 * the codes; a test body applies the helper and compares values, text or raised messages. The
 * later tests name political divisions, locally and through the server, and find datasets and grid
 * columns by name.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

#include "platform/data/ClientDataSet.h"
#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/data/SDatabase.h"
#include "platform/data/SQuery.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "src/services/PoliticalDivisions.h"
#include "src/services/QueryHelpers.h"
#include "src/services/VariantCompare.h"
#include "tests/support/EmbeddedDemo.h"

namespace {

using namespace data;
using namespace services;

// Values are matched to the two parameters by position, country first and department second.
// COD_MPIO > 0 with COD_LOCA = 0 leaves out the rows of other levels, and ORDER BY fixes which
// municipality comes first, since the tests read NOM_MPIO from the first row.
const char* const kDivisions =
    "SELECT COD_PAIS, COD_DPTO, COD_MPIO, NOM_MPIO FROM GN_DIVIP\n"
    "WHERE COD_PAIS = :PSM_COD_PAIS AND COD_DPTO = :PSM_COD_DPTO AND COD_MPIO > 0 AND "
    "COD_LOCA = 0\nORDER BY COD_MPIO";

// A logged-in connection to the embedded server and a direct connection to its file.
class ServerData : public testsupport::EmbeddedDemoSuite {
 protected:
  void SetUp() override {
    Login(connection_, {.company = 0});
    database_.setObjectName("DBGnLibre");
    database_.SetDriverName("SQLITE");
    database_.Params() << "Database=" + DatabaseFile();
  }

  // A remote dataset on the free-statement provider, counting its opens.
  std::unique_ptr<SClientDataSet> Remote(const QString& name, const QString& text) {
    auto ds = std::make_unique<SClientDataSet>();
    ds->setObjectName(name);
    ds->SetRemoteServer(&connection_);
    ds->SetProviderName("DtsPTemporal");
    ds->SetCommandText(text);
    // The count belongs to the fixture, not to the dataset, so it runs on over the datasets a test
    // makes. The handler captures this, so a dataset must not be opened once the fixture is gone.
    ds->AfterOpen = [this](TDataSet&) { ++opens_; };
    return ds;
  }
  // A direct query on the same database, counting its opens.
  std::unique_ptr<SQuery> Direct(const QString& name, const QString& text) {
    auto q = std::make_unique<SQuery>();
    q->setObjectName(name);
    q->SetConnection(&database_);
    q->SetSQLText(text);
    q->AfterOpen = [this](TDataSet&) { ++opens_; };
    return q;
  }

  // Remote and Direct pass the addresses of these connections to their datasets. The tests keep
  // the datasets in locals, which are destroyed before the fixture.
  SDCOMConnection connection_;
  SDatabase database_;
  int opens_ = 0;
};

// ---- ReConsultar, the four overloads ----

struct RequeryCase {
  // Becomes the suffix of the test's name, so it must be unique within the suite and hold only
  // letters, digits and underscores.
  const char* name;
  bool direct;     // SQuery (overloads 2 and 4) or SClientDataSet (1 and 3)
  bool withFlag;   // the overloads with the forcing flag
  bool force;      // the flag's value
  int opensAfter;  // opens after the same values were asked for twice
};

// GoogleTest finds this by argument-dependent lookup and prints the row's name in its messages;
// without it the struct would appear as raw bytes.
void PrintTo(const RequeryCase& c, std::ostream* os) { *os << c.name; }

// ServerData already brings in the test base class, so the parameter comes from
// WithParamInterface; TestWithParam would add that base a second time.
class Requery : public ServerData, public ::testing::WithParamInterface<RequeryCase> {
 protected:
  // Runs the overload of the row on `ds`.
  void Run(TDataSet& ds, const QVariantList& values) {
    const RequeryCase& c = GetParam();
    if (c.direct) {
      // The cast is unchecked and holds because Make chose the dataset's class by the same
      // `direct` value of the row. The number of arguments then selects the overload.
      auto& q = static_cast<SQuery&>(ds);
      c.withFlag ? ReConsultar(q, values, c.force) : ReConsultar(q, values);
    } else {
      auto& r = static_cast<SClientDataSet&>(ds);
      c.withFlag ? ReConsultar(r, values, c.force) : ReConsultar(r, values);
    }
  }
  std::unique_ptr<TDataSet> Make(const QString& text) {
    if (GetParam().direct) return Direct("QryDivip", text);
    return Remote("QryDivip", text);
  }
};

TEST_P(Requery, RunsAgainOnlyForChangedValuesAndAlwaysEndsOnTheFirstRow) {
  auto ds = Make(kDivisions);
  Run(*ds, {170, 5});
  ASSERT_EQ(opens_, 1);
  ASSERT_EQ(ds->RecordCount(), 4);  // the municipalities of Antioquia
  // Leaves the first row on purpose: a skipped re-query must still move the cursor back, or the
  // RecNo check below would see row 4.
  ds->Last();
  Run(*ds, {170, 5});
  EXPECT_EQ(opens_, GetParam().opensAfter);
  EXPECT_EQ(ds->RecNo(), 1);
  EXPECT_EQ(ds->FieldByName("NOM_MPIO")->AsString(), "MEDELLIN");

  Run(*ds, {170, 11});  // a changed value
  EXPECT_EQ(opens_, GetParam().opensAfter + 1);
  EXPECT_EQ(ds->FieldByName("NOM_MPIO")->AsString(), "BOGOTA D.C.");

  // A null value keeps its parameter's earlier value (department 11) and still re-queries.
  const int before = opens_;
  Run(*ds, {170, rtl::Null()});
  EXPECT_EQ(opens_, before + 1);
  EXPECT_EQ(ds->RecordCount(), 1);
  EXPECT_EQ(ds->FieldByName("NOM_MPIO")->AsString(), "BOGOTA D.C.");

  // An empty array re-queries with the parameters as they are.
  Run(*ds, {});
  EXPECT_EQ(opens_, before + 2);
  EXPECT_EQ(ds->FieldByName("NOM_MPIO")->AsString(), "BOGOTA D.C.");
}

TEST_P(Requery, StopsAtTheFirstParameterNeverAssignedAndStaysClosed) {
  struct Missing {
    QVariantList values;
    int position;
  };
  // Positions count from 1. No values leaves parameter 1 unset; a null followed by 5 fills only
  // the second, so 1 is still reported; 170 alone fills the first and leaves 2. Each case needs a
  // new dataset, because a parameter keeps the value of an earlier call.
  for (const Missing& m : {Missing{{}, 1}, Missing{{rtl::Null(), 5}, 1}, Missing{{170}, 2}}) {
    auto ds = Make(kDivisions);
    try {
      Run(*ds, m.values);
      ADD_FAILURE() << "opened with parameter " << m.position << " null";
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(
          e.Message(),
          QString("No se ha asignado el parámetro %1 de la consulta QryDivip").arg(m.position));
    }
    EXPECT_FALSE(ds->Active());
    EXPECT_EQ(opens_, 0);
  }
}

TEST_P(Requery, RefusesMoreValuesThanParameters) {
  auto ds = Make(kDivisions);
  // The statement has two parameters, so the third value has nowhere to go. The error must come
  // before any opening, hence the count of 0.
  EXPECT_THROW(Run(*ds, {170, 5, 1}), rtl::EDatabaseError);
  EXPECT_EQ(opens_, 0);
}

// The last number is the open count after two identical requests: 1 when the second is skipped, 2
// when it is forced. The flag_off rows pass false and must give the same count as the overloads
// without a flag.
INSTANTIATE_TEST_SUITE_P(Overloads, Requery,
                         ::testing::Values(RequeryCase{"remote", false, false, false, 1},
                                           RequeryCase{"direct", true, false, false, 1},
                                           RequeryCase{"remote_forced", false, true, true, 2},
                                           RequeryCase{"direct_forced", true, true, true, 2},
                                           RequeryCase{"remote_flag_off", false, true, false, 1},
                                           RequeryCase{"direct_flag_off", true, true, false, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- how values are assigned ----

struct AssignCase {
  const char* name;
  TFieldType declared;  // ftUnknown: the parameter has no declared type
  QVariant value;
  // A plain int rather than a QMetaType enumerator, because the id of rtl::TDateTime is obtained
  // at run time through qMetaTypeId.
  int expectedType;  // what the parameter then holds
  QVariant expected;
};

void PrintTo(const AssignCase& c, std::ostream* os) { *os << c.name; }

class AssignedValues : public ServerData, public ::testing::WithParamInterface<AssignCase> {};

TEST_P(AssignedValues, FollowTheDeclaredTypeElseTheValuesOwn) {
  const AssignCase& c = GetParam();
  auto q = Direct("QryValor", "SELECT COD_PAIS FROM GN_PAISE WHERE :P_VALOR IS NOT NULL");
  // The parameter exists by now because Direct has set the statement text. Its type must be
  // declared before ReConsultar assigns the value, as the conversion depends on it.
  q->Params()[0].SetDataType(c.declared);
  ReConsultar(*q, {c.value});
  ASSERT_TRUE(q->Active());
  const QVariant& held = q->Params()[0].Value();
  // The type is checked apart from the value, so the text 170 and the number 170 do not pass for
  // each other.
  EXPECT_EQ(held.typeId(), c.expectedType) << held.typeName();
  EXPECT_TRUE(VarSameValue(held, c.expected)) << held.toString().toStdString();
}

// The second of January, whose day and month differ: the text 02/01/2024 read month first would
// give the first of February and fail.
const rtl::TDateTime kNewYear = rtl::EncodeDate(2024, 1, 2);

// With a declared type the value is converted to it: 7.5 becomes 8 rather than being cut to 7, and
// 65000 is held as an int. With ftUnknown the value's own type decides: short and unsigned become
// int, a QDate becomes a TDateTime, while 1 << 40, too large for a 32-bit int, stays a 64-bit
// integer.
INSTANTIATE_TEST_SUITE_P(
    Rows, AssignedValues,
    ::testing::Values(
        AssignCase{"text_from_a_number", ftString, QVariant(170), QMetaType::QString,
                   QVariant(QString("170"))},
        AssignCase{"smallint_from_text", ftSmallint, QVariant(QString("5")), QMetaType::Int,
                   QVariant(5)},
        AssignCase{"integer_rounds_a_double", ftInteger, QVariant(7.5), QMetaType::Int,
                   QVariant(8)},
        AssignCase{"word_as_integer", ftWord, QVariant(65000u), QMetaType::Int, QVariant(65000)},
        AssignCase{"float_from_text", ftFloat, QVariant(QString("2.5")), QMetaType::Double,
                   QVariant(2.5)},
        AssignCase{"date_from_qdate", ftDate, QVariant(QDate(2024, 1, 2)),
                   qMetaTypeId<rtl::TDateTime>(), QVariant::fromValue(kNewYear)},
        AssignCase{"date_time_from_text", ftDateTime, QVariant(QString("02/01/2024")),
                   qMetaTypeId<rtl::TDateTime>(), QVariant::fromValue(kNewYear)},
        AssignCase{"undeclared_short", ftUnknown, QVariant::fromValue<short>(5), QMetaType::Int,
                   QVariant(5)},
        AssignCase{"undeclared_unsigned", ftUnknown, QVariant(7u), QMetaType::Int, QVariant(7)},
        AssignCase{"undeclared_double", ftUnknown, QVariant(1.25), QMetaType::Double,
                   QVariant(1.25)},
        AssignCase{"undeclared_qdate", ftUnknown, QVariant(QDate(2024, 1, 2)),
                   qMetaTypeId<rtl::TDateTime>(), QVariant::fromValue(kNewYear)},
        AssignCase{"undeclared_text", ftUnknown, QVariant(QString("COL")), QMetaType::QString,
                   QVariant(QString("COL"))},
        AssignCase{"undeclared_int64_as_it_is", ftUnknown, QVariant(qint64(1) << 40),
                   QMetaType::LongLong, QVariant(qint64(1) << 40)},
        AssignCase{"undeclared_boolean_as_it_is", ftUnknown, QVariant(true), QMetaType::Bool,
                   QVariant(true)}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- statement text ----

struct WhereCase {
  const char* name;
  const char* text;
  const char* expected;
};

void PrintTo(const WhereCase& c, std::ostream* os) { *os << c.name; }

class WhereClause : public ::testing::TestWithParam<WhereCase> {};

TEST_P(WhereClause, IsCutAsWrittenBeforeOrderByElseGroupBy) {
  // The dataset has no server and is not opened; the helper works from the command text alone.
  SClientDataSet ds;
  ds.SetCommandText(GetParam().text);
  EXPECT_EQ(SentenciaWhere(ds), GetParam().expected);
}

// The result keeps the statement's letter case and the blank or line break before the cut, as in
// "where cod_empr = 1 " with its final space. When both clauses are present the cut is at ORDER
// BY, so the GROUP BY line stays in the result. Keywords inside parentheses, quotes or comments do
// not count.
INSTANTIATE_TEST_SUITE_P(
    Rows, WhereClause,
    ::testing::Values(
        WhereCase{"no_where", "SELECT * FROM NM_DESDO ORDER BY COD_EMPL", ""},
        WhereCase{"to_the_end", "SELECT * FROM NM_DESDO A WHERE A.COD_EMPR = 1",
                  "WHERE A.COD_EMPR = 1"},
        WhereCase{"before_order_by", "select * from nm_desdo where cod_empr = 1 order by cod_empl",
                  "where cod_empr = 1 "},
        WhereCase{"before_group_by",
                  "SELECT COD_EMPL FROM NM_DESDO WHERE COD_EMPR = 1 GROUP BY COD_EMPL",
                  "WHERE COD_EMPR = 1 "},
        WhereCase{"order_by_wins_over_group_by",
                  "SELECT COD_EMPL FROM NM_DESDO Where Cod_Empr = 1\nGROUP BY COD_EMPL\nORDER BY 1",
                  "Where Cod_Empr = 1\nGROUP BY COD_EMPL\n"},
        WhereCase{"order_by_of_a_subquery_before_where",
                  "SELECT * FROM (SELECT * FROM T ORDER BY A) X WHERE X.A = 1", "WHERE X.A = 1"},
        WhereCase{"where_of_a_subquery_is_not_the_statements",
                  "SELECT * FROM (SELECT * FROM T WHERE B = 2) X WHERE X.A = 1", "WHERE X.A = 1"},
        WhereCase{"keywords_in_quotes_and_comments",
                  "SELECT 'WHERE' AS X FROM T /* WHERE */ WHERE A = 'ORDER BY' -- ORDER BY\n"
                  "ORDER BY 2",
                  "WHERE A = 'ORDER BY' -- ORDER BY\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerData, VerOrdenReplacesTheOrderOfADirectQuery) {
  auto q = Direct("QryPaises",
                  "SELECT COD_PAIS, NOM_PAIS FROM GN_PAISE WHERE COD_PAIS > 0\norder by COD_PAIS");
  q->Open();
  EXPECT_EQ(q->FieldByName("NOM_PAIS")->AsString(), "COLOMBIA");
  // The text is cut where the old order began, keeping the line break before it, and a space with
  // the new ORDER BY is appended. The query is open again afterwards, now with VENEZUELA first.
  VerOrden(*q, "NOM_PAIS DESC");
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(q->SQLText().toStdString(),
            "SELECT COD_PAIS, NOM_PAIS FROM GN_PAISE WHERE COD_PAIS > 0\n ORDER BY NOM_PAIS DESC");
  EXPECT_EQ(q->FieldByName("NOM_PAIS")->AsString(), "VENEZUELA");
  // A blank order removes the clause. The space left at the end is the one the previous call put
  // before ORDER BY; nothing is added this time.
  VerOrden(*q, "   ");
  EXPECT_TRUE(q->Active());
  EXPECT_EQ(q->SQLText().toStdString(),
            "SELECT COD_PAIS, NOM_PAIS FROM GN_PAISE WHERE COD_PAIS > 0\n ");
  EXPECT_EQ(q->RecordCount(), 5);
}

// ---- political divisions ----

struct DivisionCase {
  const char* name;
  QVariant pais, dpto, mpio, loca;
  const char *nomPais, *nomDpto, *nomMpio, *nomLoca;
};

void PrintTo(const DivisionCase& c, std::ostream* os) { *os << c.name; }

class LocalDivisions : public ServerData, public ::testing::WithParamInterface<DivisionCase> {};

TEST_P(LocalDivisions, NameEachLevelFromTheCachedTables) {
  const DivisionCase& c = GetParam();
  TDivisionesPoliticas divisions;
  // The locality starts with text so that the rows expecting an empty name prove that LocalQuerys
  // clears it, rather than leaving it untouched.
  QString pais, dpto, mpio, loca = "sin limpiar";
  divisions.LocalQuerys(connection_, c.pais, c.dpto, c.mpio, c.loca, pais, dpto, mpio, loca);
  EXPECT_EQ(pais, c.nomPais);
  EXPECT_EQ(dpto, c.nomDpto);
  EXPECT_EQ(mpio, c.nomMpio);
  EXPECT_EQ(loca, c.nomLoca);
}

// A null or 0 locality means none was given and yields an empty name, while a code that is not
// found yields NO EXISTE. An unknown country makes the department and municipality unknown too,
// but a null locality still stays empty.
INSTANTIATE_TEST_SUITE_P(
    Rows, LocalDivisions,
    ::testing::Values(DivisionCase{"every_level", 170, 11, 1, 2, "COLOMBIA", "BOGOTA D.C.",
                                   "BOGOTA D.C.", "CHAPINERO"},
                      DivisionCase{"null_locality", 170, 5, 88, rtl::Null(), "COLOMBIA",
                                   "ANTIOQUIA", "BELLO", ""},
                      DivisionCase{"locality_0", 170, 5, 88, 0, "COLOMBIA", "ANTIOQUIA", "BELLO",
                                   ""},
                      DivisionCase{"unknown_locality", 170, 11, 1, 99, "COLOMBIA", "BOGOTA D.C.",
                                   "BOGOTA D.C.", "NO EXISTE"},
                      DivisionCase{"unknown_municipality", 862, 23, 5, rtl::Null(), "VENEZUELA",
                                   "ZULIA", "NO EXISTE", ""},
                      DivisionCase{"unknown_country", 999, 1, 1, rtl::Null(), "NO EXISTE",
                                   "NO EXISTE", "NO EXISTE", ""},
                      DivisionCase{"country_0_is_filtered_out", 0, 0, 0, rtl::Null(), "NO EXISTE",
                                   "NO EXISTE", "NO EXISTE", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ServerData, DivisionTablesAreReadOnceAndKept) {
  TDivisionesPoliticas divisions;
  int opens = 0;
  for (SClientDataSet* ds :
       {&divisions.QryPais(), &divisions.QryDpto(), &divisions.QryMpio(), &divisions.QryLoca()}) {
    // The handlers must be in place before the first LocalQuerys, which is the call that opens the
    // tables.
    ds->AfterOpen = [&opens](TDataSet&) { ++opens; };
  }
  QString pais, dpto, mpio, loca;
  divisions.LocalQuerys(connection_, 170, 5, 1, 0, pais, dpto, mpio, loca);
  // Another country and department, so a table filtered by the first call's codes would have to be
  // read again. The total stays at one open for each of the four tables, and QUITO is found in the
  // rows already held.
  divisions.LocalQuerys(connection_, 218, 17, 1, 0, pais, dpto, mpio, loca);
  EXPECT_EQ(opens, 4);
  EXPECT_EQ(mpio, "QUITO");
  EXPECT_EQ(divisions.QryPais().FieldByName("nom_pais")->DisplayLabel(), "Nombre Pais");
}

// A dataset with the four name fields, inserting a row.
std::unique_ptr<TClientDataSet> Names() {
  auto ds = std::make_unique<TClientDataSet>();
  ds->setObjectName("CdsNombres");
  for (const char* name : {"NOM_PAIS", "NOM_DPTO", "NOM_MPIO", "NOM_LOCA"})
    ds->FieldDefs().Add(name, ftString, 40);
  // Builds the dataset in memory from the definitions above, so they have to be added first.
  // Append then leaves a new row in insert state, whose fields can be written and start out null.
  ds->CreateDataSet();
  ds->Append();
  return ds;
}

TEST_F(ServerData, DiviPolFillsTheNamedFieldsFromTheServer) {
  auto ds = Names();
  // Codes and field names pair up by position, from country down to locality, and a shorter pair
  // of lists stops at a higher level.
  DiviPol(connection_, *ds, {170, 11, 1, 2}, {"NOM_PAIS", "NOM_DPTO", "NOM_MPIO", "NOM_LOCA"});
  EXPECT_EQ(ds->FieldByName("NOM_PAIS")->AsString(), "COLOMBIA");
  EXPECT_EQ(ds->FieldByName("NOM_DPTO")->AsString(), "BOGOTA D.C.");
  EXPECT_EQ(ds->FieldByName("NOM_MPIO")->AsString(), "BOGOTA D.C.");
  EXPECT_EQ(ds->FieldByName("NOM_LOCA")->AsString(), "CHAPINERO");
  // A null code goes as 0, which names nothing below the country.
  DiviPol(connection_, *ds, {862, rtl::Null()}, {"NOM_PAIS", "NOM_DPTO"});
  EXPECT_EQ(ds->FieldByName("NOM_PAIS")->AsString(), "VENEZUELA");
  EXPECT_EQ(ds->FieldByName("NOM_DPTO")->AsString(), "");
}

TEST_F(ServerData, DiviPolStopsWithTheServersMessageAndFillsNothing) {
  auto ds = Names();
  const QVariantList fiveCodes{170, 5, 1, 0, 9};
  // Calls the server method directly to learn its own message, so the test does not repeat the
  // wording. A nonzero result means refusal, and the text is read back from the third argument.
  QVariantList direct{fiveCodes, QVariantList(), QString()};
  ASSERT_NE(connection_.Call("DiviPol", direct).toInt(), 0);
  const QString serverMessage = direct[2].toString();
  ASSERT_FALSE(serverMessage.isEmpty());
  try {
    DiviPol(connection_, *ds, fiveCodes, {"NOM_PAIS"});
    ADD_FAILURE() << "five codes accepted";
  } catch (const rtl::Exception& e) {
    EXPECT_EQ(e.Message(), serverMessage);
  }
  EXPECT_TRUE(ds->FieldByName("NOM_PAIS")->IsNull());
  // One code for two field names is refused as well, and again before the first name is written.
  EXPECT_THROW(DiviPol(connection_, *ds, {170}, {"NOM_PAIS", "NOM_DPTO"}), rtl::Exception);
  EXPECT_TRUE(ds->FieldByName("NOM_PAIS")->IsNull());
}

// ---- datasets and grid columns by name ----

struct FindCase {
  const char* name;
  const char* owner;     // name of the dataset's own owner
  const char* instance;  // the application's component of that name ("": none)
  const char* inside;    // name of the dataset inside that component
  bool expectOther;      // the component's dataset comes back
};

void PrintTo(const FindCase& c, std::ostream* os) { *os << c.name; }

class FindDataset : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindDataset, TakesTheSecondInstancesDatasetOfTheSameName) {
  const FindCase& c = GetParam();
  // Both objects own the datasets created under them and delete them at the end of the test, so
  // the raw pointers need no cleanup.
  QObject application, owner;
  owner.setObjectName(c.owner);
  auto* mine = new TClientDataSet(&owner);
  mine->setObjectName("QryZaRadid");
  TDataSet* other = nullptr;
  // An empty name means the application gets no such component, and the search must fall back to
  // the dataset passed in.
  if (*c.instance) {
    auto* instance = new QObject(&application);
    instance->setObjectName(c.instance);
    other = new TClientDataSet(instance);
    other->setObjectName(c.inside);
  }
  EXPECT_EQ(BuscarDataset(mine, &application), c.expectOther ? other : mine);
}

// The second instance is recognised by the underscore in the owner's name: without one the own
// dataset comes back, even though a matching component exists. With one, both the component and
// its dataset must be found, ignoring letter case; if either is absent the own dataset is
// returned.
INSTANTIATE_TEST_SUITE_P(
    Rows, FindDataset,
    ::testing::Values(
        FindCase{"no_underscore", "DtmZaRadid", "DtmZaRadid", "QryZaRadid", false},
        FindCase{"second_instance", "DtmZaRadid_1", "DtmZaRadid_1", "QryZaRadid", true},
        FindCase{"names_in_any_letter_case", "DtmZaRadid_1", "dtmzaradid_1", "QRYZARADID", true},
        FindCase{"no_such_component", "DtmZaRadid_1", "", "", false},
        FindCase{"no_such_dataset", "DtmZaRadid_1", "DtmZaRadid_1", "QryOtra", false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GridColumns, AreFoundByExactFieldName) {
  // COD_EMPL stands at 1 and 3, and the first position wins. Indexes start at 0, and -1 reports a
  // name that is absent, differs in letter case or is sought in an empty list.
  const QStringList columns = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_EMPL"};
  EXPECT_EQ(NumeroColumna(columns, "COD_EMPR"), 0);
  EXPECT_EQ(NumeroColumna(columns, "COD_EMPL"), 1);
  EXPECT_EQ(NumeroColumna(columns, "cod_empl"), -1);
  EXPECT_EQ(NumeroColumna(columns, "NUM_CUOT"), -1);
  EXPECT_EQ(NumeroColumna({}, "COD_EMPR"), -1);
}

}  // namespace
