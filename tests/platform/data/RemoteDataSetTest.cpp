/*
 * Drives client datasets against an embedded application server, from login through reading,
 * editing and writing rows back. A test logs in through Connect(), or sets up a bare
 * SDCOMConnection by hand, and then mostly works on datasets built by Deductions(). Edits are
 * judged in three places: the local change log, the error text, and a second read from the server.
 * The tests share one server, so those that insert rows use SEC_CONC values from 900000 up and
 * delete them before they end.
 */
#include <gtest/gtest.h>

#include <QFileInfo>
#include <memory>
#include <string>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/support/EmbeddedDemo.h"

namespace {

using namespace data;
using datatest::Deductions;
using datatest::FirstRow;

using testsupport::kDemoPassword;
// Expected text when a row has changed since the dataset read it. It arrives as the exception from
// Post() when changes are applied at once, and through LastApplyError() after a batch.
const char* const kConflict = "Registro no encontrado o modificado por otro usuario.";

// One embedded server with the demo data for the whole suite, in a temporary ZENTIA_HOME,
// on this run's engine; connections log in as JPEREZ in company 0.
class RemoteDataSet : public testsupport::EmbeddedDemoSuite {
 protected:
  // Hides the base class's Connect(), so the call inside has to be qualified to reach the version
  // that takes options.
  static std::unique_ptr<SDCOMConnection> Connect() {
    return EmbeddedDemoSuite::Connect({.company = 0});
  }
};

// Covers what a login must leave behind: a session token on the connection, typed results from
// calls, and an exception for a method name the server does not know.
TEST_F(RemoteDataSet, EmbeddedServerLivesInTheLocalFolderAndLoginKeepsTheToken) {
  auto c = Connect();
  // The database is a local file on the other engine, so its existence is checked just when the
  // run is not on PostgreSQL.
  if (!Demo().Postgres()) {
    EXPECT_TRUE(QFileInfo::exists(DatabaseFile()));
  }
  EXPECT_FALSE(c->SessionToken().isEmpty());
  // Compares the variant's type, not its value: the date has to cross the connection as
  // rtl::TDateTime and not as text.
  EXPECT_EQ(c->Call("BuscarFechaServidor").typeId(), qMetaTypeId<rtl::TDateTime>());
  EXPECT_THROW(c->Call("MetodoQueNoExiste"), rtl::EDatabaseError);
}

TEST_F(RemoteDataSet, ByReferenceArgumentsComeBackFromTheServer) {
  auto c = Connect();
  // Call() writes the server's results back into this same list. The first element is itself a
  // list of statements, and the third starts as an empty string and holds the error text
  // afterwards. A bad statement does not throw here: it shows as a result of 1.
  QVariantList args{QVariantList{QString("UPDATE NO_EXISTE SET A = 1")}, QVariant(), QString()};
  EXPECT_EQ(c->Call("EjecutarSQL", args).toInt(), 1);
  EXPECT_FALSE(args[2].toString().isEmpty()) << "the server's error text";
  // WHERE 1 = 0 makes this a valid statement that touches no row, so it tests the successful path
  // without altering the shared data.
  QVariantList ok{QVariantList{QString("UPDATE NM_DESDO SET NUM_CUOT = NUM_CUOT WHERE 1 = 0")},
                  QVariant(), QString()};
  EXPECT_NE(c->Call("EjecutarSQL", ok).toInt(), 1) << ok[2].toString().toStdString();
}

// The connection gets a class identifier but no login, so the refusal has to come when the dataset
// opens. A failed Open() must also leave the dataset inactive.
TEST_F(RemoteDataSet, RequestsWithoutTheSessionAreRefusedWithTheServersMessage) {
  SDCOMConnection c;
  c.SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
  auto ds = Deductions(c, "QryZaRadid");
  try {
    ds->Open();
    FAIL() << "opened without a session";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_FALSE(e.Message().isEmpty());
  }
  EXPECT_FALSE(ds->Active());
}

// One way to reach a server. With gateway set, the connection is opened by server GUID and name
// and then told the computer by a call; otherwise the computer is set on the connection before it
// opens. An empty computer selects the embedded server in both.
struct TransportCase {
  const char* name;
  bool gateway;
  const char* computer;
  const char* error;  // null: the embedded server answers
};

// GoogleTest finds this by overload and prints the case name in failures in place of the raw bytes
// of the struct.
void PrintTo(const TransportCase& c, std::ostream* os) { *os << c.name; }

// RemoteDataSet is already a test fixture, so the parameter comes from WithParamInterface;
// TestWithParam would bring in a second Test base.
class Transports : public RemoteDataSet, public ::testing::WithParamInterface<TransportCase> {};

TEST_P(Transports, AreChosenByIdentifiersAndComputer) {
  const TransportCase& t = GetParam();
  SDCOMConnection c;
  // One try block covers opening, choosing the computer and logging in, so a refused connection
  // may surface at whichever step first contacts the server.
  try {
    if (t.gateway) {
      c.SetServerGUID("{15BD37EC-2242-4FEE-BCEE-1E31C1982496}");
      c.SetServerName("ZZaRadidBD.ZZaRadid");
      c.Open();
      QVariantList args{QString("HTTP"), QString(t.computer)};
      // Set_Appserver is itself a call on the gateway, so it has to follow Open() and come before
      // the login.
      c.Call("Set_Appserver", args);
    } else {
      c.SetClassID("{9321A83D-1511-4EE9-98CB-00707943553F}");
      c.SetComputerName(t.computer);
      c.Open();
    }
    QVariantList login{QVariantList{QString(), QString("JPEREZ"), QString(kDemoPassword),
                                    QString("D"), 0, QString("ZZaRadid"), QString(), QString("X")},
                       QVariantList{}, QString()};
    c.Call("ProgramLogin", login);
    // Catches a case that expected an error but logged in: error is then not null and the
    // comparison fails.
    EXPECT_EQ(t.error, nullptr);
    EXPECT_FALSE(c.SessionToken().isEmpty());
  } catch (const rtl::EDatabaseError& e) {
    // Stops a case that expected success and prints the message received, before the text
    // comparison below.
    ASSERT_NE(t.error, nullptr) << e.Message().toStdString();
    EXPECT_EQ(e.Message(), QString::fromUtf8(t.error));
  }
}

// Nothing listens on port 1 of this machine.
const char* const kRefused =
    "No fue posible comunicarse con el servidor de aplicaciones 127.0.0.1:1: la conexión fue "
    "rechazada o el servidor no está en marcha";

// The last argument turns each case name into a test name suffix. GoogleTest accepts just letters,
// digits and underscores there, and the names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, Transports,
    ::testing::Values(TransportCase{"ClassicLocal", false, "", nullptr},
                      TransportCase{"ClassicRemote", false, "127.0.0.1:1", kRefused},
                      TransportCase{"GatewayLocal", true, "", nullptr},
                      TransportCase{"GatewayRemote", true, "127.0.0.1:1", kRefused}),
    [](const auto& info) { return std::string(info.param.name); });

// Fields declared on the dataset are matched with the provider's columns at Open(). The second
// half adds a field that no column backs and expects an error naming both dataset and field.
TEST_F(RemoteDataSet, PersistentFieldsBindToTheProvidersColumns) {
  auto c = Connect();
  auto ds = Deductions(*c, "QryZaRadid");
  ds->Open();
  EXPECT_EQ(ds->FieldCount(), 10);
  EXPECT_GT(ds->RecordCount(), 0);
  EXPECT_EQ(ds->FieldByName("NRO_CONT")->DisplayLabel(), "Nro. Contrato");
  // A lower bound is enough to show that a real date was bound: a zero date would fail it, and the
  // exact demo value does not matter.
  EXPECT_GT(ds->FieldByName("ACT_HORA")->AsDateTime().Days(), 40000.0);
  ds->Close();
  ds->AddField("DTF_NO_EXISTE", ftString, 10);
  try {
    ds->Open();
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "QryZaRadid: Campo 'DTF_NO_EXISTE' no encontrado");
  }
}

TEST_F(RemoteDataSet, ParamsFromTheCommandTextReachTheProvider) {
  auto c = Connect();
  // Supplies key values that exist in the demo data, so the query below is sure to have a matching
  // employee without fixed codes in the test.
  auto first = Deductions(*c, "QryPrimera");
  first->Open();
  SClientDataSet ds;
  ds.setObjectName("QryEmpleado");
  ds.SetRemoteServer(c.get());
  ds.SetProviderName("DtsPEmpleado");
  // Setting the text is what creates the parameters: each :NAME becomes an entry in Params(),
  // before anything is opened. They must be filled before Open(), which sends them.
  ds.SetSQL({"SELECT B.NRO_CONT, A.NOM_EMPL, A.APE_EMPL", "FROM BI_EMPLE A, NM_CONTR B",
             "WHERE A.COD_EMPR = B.COD_EMPR", "AND A.COD_EMPL = B.COD_EMPL",
             "AND A.COD_EMPR = :P_COD_EMPR", "AND A.COD_EMPL = :P_COD_EMPL"});
  ASSERT_EQ(ds.Params().Count(), 2);
  ds.Params().ParamByName("P_COD_EMPR").SetAsSmallInt(first->FieldByName("COD_EMPR")->AsInteger());
  ds.Params().ParamByName("P_COD_EMPL").SetAsFloat(first->FieldByName("COD_EMPL")->AsFloat());
  ds.Open();
  // An employee may have several contracts, so the test asks for at least one row and then looks
  // for the known contract among them.
  EXPECT_GE(ds.RecordCount(), 1);
  EXPECT_TRUE(ds.Locate("NRO_CONT", first->FieldByName("NRO_CONT")->AsString()));
}

// Two datasets hold the same row and both edit it. With before at 12, the first writes 13; the
// second still believes the row holds 12 and tries 17, which must be refused.
TEST_F(RemoteDataSet, AutoApplyWritesEachPostAndAConflictingPostIsRefused) {
  auto c = Connect();
  const QString where = FirstRow(*c);
  auto a = Deductions(*c, "QryUno", where);
  auto b = Deductions(*c, "QryDos", where);
  // Both must be open before either posts, otherwise the second would read the new value and there
  // would be no conflict.
  a->Open();
  b->Open();
  ASSERT_EQ(a->RecordCount(), 1);
  const double before = a->FieldByName("NUM_CUOT")->AsFloat();
  a->Edit();
  a->FieldByName("NUM_CUOT")->SetAsFloat(before + 1);
  a->Post();
  EXPECT_EQ(a->ChangeCount(), 0) << "applied at once";

  b->Edit();
  b->FieldByName("NUM_CUOT")->SetAsFloat(before + 5);
  try {
    b->Post();
    FAIL() << "the stale row was written";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), kConflict);
  }
  // A refused post still ends the edit: the dataset is back in browse state while the change waits
  // in the log.
  EXPECT_EQ(b->State(), dsBrowse);
  EXPECT_EQ(b->ChangeCount(), 1) << "kept for a retry or CancelUpdates";
  EXPECT_EQ(b->LastApplyError(), kConflict);
  b->CancelUpdates();
  // Cancelling restores the value this dataset read at first, not the one now on the server; that
  // shows up after the reopen below.
  EXPECT_DOUBLE_EQ(b->FieldByName("NUM_CUOT")->AsFloat(), before);
  b->Close();
  b->Open();
  EXPECT_DOUBLE_EQ(b->FieldByName("NUM_CUOT")->AsFloat(), before + 1) << "A's change stands";
}

TEST_F(RemoteDataSet, ApplyUpdatesSendsEverythingInOneTransactionOrNothing) {
  auto c = Connect();
  const QString where = FirstRow(*c);
  // The added condition keeps the inserted rows within this dataset's own query. The count of 1
  // asserted below also proves that no earlier test left rows in that range.
  auto ds = Deductions(*c, "QryZaRadid", where + " OR SEC_CONC >= 900000");
  // From here Post() just records the change locally, and nothing reaches the server until
  // ApplyUpdates().
  ds->SetAutoApply(false);
  ds->Open();
  ASSERT_EQ(ds->RecordCount(), 1);
  QVariantList copy;
  for (int i = 0; i < ds->FieldCount(); ++i) copy << ds->Fields(i)->Value();
  // Inserts a copy of the saved row under a new SEC_CONC, so the other columns hold values the
  // table is known to accept.
  auto insert = [&](int sec) {
    ds->Append();
    for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i)->SetValue(copy[i]);
    ds->FieldByName("SEC_CONC")->SetAsInteger(sec);
    ds->Post();
  };
  insert(900001);
  insert(900002);
  // The cursor stands on the last inserted row, so it has to go back to the original one before
  // the edit.
  ds->First();
  ds->Edit();
  ds->FieldByName("NUM_CUOT")->SetAsFloat(77);
  ds->Post();
  EXPECT_EQ(ds->ChangeCount(), 3);

  // Someone else changes the first row: the whole batch is refused.
  auto other = Deductions(*c, "QryOtro", where);
  other->Open();
  other->Edit();
  other->FieldByName("NUM_CUOT")->SetAsFloat(12);
  other->Post();
  // The result is the number of errors: one stale row. The two inserts are sound by themselves but
  // stay out as well, so all three changes remain pending.
  EXPECT_EQ(ds->ApplyUpdates(-1), 1);
  EXPECT_EQ(ds->LastApplyError(), kConflict);
  EXPECT_EQ(ds->ChangeCount(), 3);
  auto check = Deductions(*c, "QryControl", " WHERE SEC_CONC >= 900000");
  check->Open();
  EXPECT_EQ(check->RecordCount(), 0) << "nothing half applied";

  // Drop the stale modification and apply the rest in one request.
  ds->First();
  // Drops the pending edit of the current row alone, which takes the log from three changes to the
  // two inserts.
  ds->RevertRecord();
  EXPECT_EQ(ds->ChangeCount(), 2);
  EXPECT_EQ(ds->ApplyUpdates(0), 0);
  EXPECT_EQ(ds->ChangeCount(), 0);
  check->Close();
  check->Open();
  EXPECT_EQ(check->RecordCount(), 2);

  // Deletes go the same way.
  check->SetAutoApply(false);
  while (!check->IsEmpty()) check->Delete();
  // The loop has put both deletions in the log, and they go out together. This also clears the
  // inserted rows from the shared database.
  EXPECT_EQ(check->ApplyUpdates(-1), 0);
  check->Close();
  check->Open();
  EXPECT_TRUE(check->IsEmpty());
}

// With changes applied at once, a good insert or delete leaves the log empty, while a refused
// insert throws and stays in it.
TEST_F(RemoteDataSet, AutoApplyDeleteAndRefusedInsertKeepTheLog) {
  auto c = Connect();
  const QString where = FirstRow(*c);
  auto ds = Deductions(*c, "QryZaRadid", where + " OR SEC_CONC = 900100");
  ds->Open();
  QVariantList copy;
  for (int i = 0; i < ds->FieldCount(); ++i) copy << ds->Fields(i)->Value();
  ds->Append();
  for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i)->SetValue(copy[i]);
  ds->FieldByName("SEC_CONC")->SetAsInteger(900100);
  ds->Post();
  EXPECT_EQ(ds->ChangeCount(), 0);
  // The same key again: the server refuses it, the row stays pending.
  ds->Append();
  for (int i = 0; i < ds->FieldCount(); ++i) ds->Fields(i)->SetValue(copy[i]);
  ds->FieldByName("SEC_CONC")->SetAsInteger(900100);
  EXPECT_THROW(ds->Post(), rtl::EDatabaseError);
  EXPECT_EQ(ds->ChangeCount(), 1);
  // Removes the refused duplicate from the local rows, so the search below finds the row that was
  // really stored.
  ds->CancelUpdates();
  ASSERT_TRUE(ds->Locate("SEC_CONC", 900100));
  // Delete() is applied at once without a Post(), as the empty log confirms.
  ds->Delete();
  EXPECT_EQ(ds->ChangeCount(), 0);
  ds->Close();
  ds->Open();
  EXPECT_FALSE(ds->Locate("SEC_CONC", 900100));
}

// The refusal comes at Edit(), before any value can be changed. Refresh() still works, because it
// reads and does not write.
TEST_F(RemoteDataSet, ReadOnlyDataSetRefusesChangesAndRefreshRereads) {
  auto c = Connect();
  auto ds = Deductions(*c, "QryZaRadid", FirstRow(*c));
  ds->SetReadOnly(true);
  ds->Open();
  try {
    ds->Edit();
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "QryZaRadid: No se puede modificar un dataset de sólo lectura");
  }
  ds->Refresh();
  EXPECT_EQ(ds->RecordCount(), 1);
}

}  // namespace
