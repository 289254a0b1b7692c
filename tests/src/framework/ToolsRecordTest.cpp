// Copy and paste of a whole record, the chained server-time stamping and the server's clock,
// over the deduction rows of the embedded demo server.
#include <gtest/gtest.h>

#include <QVariantList>
#include <memory>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/BeforePostChain.h"
#include "src/framework/RecordCopy.h"
#include "src/framework/ServerClock.h"
#include "tests/platform/data/DeductionsFixture.h"
#include "tests/support/EmbeddedDemo.h"
#include "tests/support/TestClock.h"

namespace {

using data::TDataSet;
using data::TField;

// The fixture's clock is frozen at this instant, while the other date is what a new record gets by
// default. As the two differ, a test can tell from ACT_HORA alone whether the stamp was applied.
const rtl::TDateTime kHoraServidor = rtl::EncodeDateTime(2026, 3, 14, 9, 26, 53, 0);
const rtl::TDateTime kHoraDefecto = rtl::EncodeDateTime(2001, 1, 1, 0, 0, 0, 0);

// The deduction rows of company 1 as the window declares them, with two calculated fields
// (12 fields in all): calculated fields refuse values, so the paste must skip them.
class RecordTools : public testsupport::EmbeddedDemoSuite {
 protected:
  // Fields and handlers are set up before Open, so the first rows already have their calculated
  // values. Each test starts on an open dataset with at least one row.
  void SetUp() override {
    conexion_ = Connect();
    ds_ = datatest::Deductions(*conexion_, "QryZaRadid", " WHERE COD_EMPR = 1");
    // Added after the table's ten fields, so the calculated ones take indexes 10 and 11 and the
    // table's keep 0 to 9. Tests rely on this when they read index 7 (SEC_CONC) or 9 (NUM_CUOT).
    ds_->AddField("DTF_CUOTAS", data::ftString, 20, data::fkCalculated);
    ds_->AddField("DTF_CLAVE", data::ftString, 40, data::fkCalculated);
    ds_->OnCalcFields = [](TDataSet& d) {
      d.FieldByName("DTF_CUOTAS")->SetAsString(d.FieldByName("NUM_CUOT")->AsString() + " cuotas");
      d.FieldByName("DTF_CLAVE")
          ->SetAsString(d.FieldByName("NRO_CONT")->AsString().trimmed() + "/" +
                        d.FieldByName("COD_CONC")->AsString());
    };
    // The data module's new-record defaults: audit columns as a local insert stamps them.
    ds_->OnNewRecord = [](TDataSet& d) {
      // Each default differs from what a paste should leave, so a column the paste missed shows
      // up: 99 instead of the copied instalments, "T" instead of "A".
      d.FieldByName("ACT_USUA")->SetAsString("DEFECTO");
      d.FieldByName("ACT_HORA")->SetAsDateTime(kHoraDefecto);
      d.FieldByName("ACT_ESTA")->SetAsString("T");
      d.FieldByName("NUM_CUOT")->SetAsFloat(99);
    };
    ds_->Open();
    ASSERT_GT(ds_->RecordCount(), 0);
    ASSERT_EQ(ds_->FieldCount(), 12);
  }

  // The server is asked when the callback runs, not when it is built. The callback holds a plain
  // pointer to the fixture's connection, so it must not be called after the fixture is gone.
  std::function<rtl::TDateTime()> RelojServidor() {
    return [c = conexion_.get()] { return framework::BuscarFechaServidor(*c); };
  }

  // Values go in field order, calculated fields included, so element i belongs to Fields(i).
  static QVariantList Valores(TDataSet& d) {
    QVariantList v;
    for (int i = 0; i < d.FieldCount(); ++i) v.append(d.Fields(i)->Value());
    return v;
  }
  static bool EsAuditoria(const TField& f) { return f.FieldName().startsWith("ACT_"); }

  // Members are destroyed in reverse order: the dataset goes before the connection it was made
  // from, and the fixed clock goes last. Keep this order when adding members.
  testsupport::ScopedClock reloj_{std::make_shared<testsupport::FixedClock>(kHoraServidor)};
  std::unique_ptr<data::SDCOMConnection> conexion_;
  std::unique_ptr<data::SClientDataSet> ds_;
};

TEST_F(RecordTools, ServerClockReadsTheServersTimeAndFailsAsADatabaseError) {
  EXPECT_DOUBLE_EQ(framework::BuscarFechaServidor(*conexion_).Days(), kHoraServidor.Days());
  data::SDCOMConnection sinSesion;
  EXPECT_THROW(framework::BuscarFechaServidor(sinSesion), rtl::EDatabaseError);
}

TEST_F(RecordTools, PastedRowEqualsTheCopyButForTheAuditColumns) {
  // The copy replaces what the buffer held: two empty entries become 12 values, not 14.
  QVariantList buffer{QVariant(), QVariant()};  // the buffer as the module creates it
  ds_->Next();
  const QVariantList original = Valores(*ds_);
  framework::CopiarRegistro(*ds_, buffer);
  ASSERT_EQ(buffer.size(), 12);

  framework::PegarRegistro(*ds_, buffer, "MLOPEZ", RelojServidor());
  ASSERT_EQ(ds_->State(), data::dsInsert) << "the pasted row waits for the user to post it";
  // The calculated fields are compared too. The paste does not write them, but they match because
  // they are worked out again from the pasted NUM_CUOT, NRO_CONT and COD_CONC.
  for (int i = 0; i < ds_->FieldCount(); ++i) {
    const TField& f = *ds_->Fields(i);
    if (EsAuditoria(f)) continue;
    EXPECT_EQ(f.Value(), original[i]) << f.FieldName().toStdString();
  }
  EXPECT_EQ(ds_->FieldByName("ACT_USUA")->AsString().trimmed(), "MLOPEZ");
  EXPECT_DOUBLE_EQ(ds_->FieldByName("ACT_HORA")->AsDateTime().Days(), kHoraServidor.Days());
  EXPECT_EQ(ds_->FieldByName("ACT_ESTA")->AsString(), "A");

  // The copy stays: it can be pasted again, and the row posts on the server once its key
  // is made unique.
  ds_->Cancel();
  framework::PegarRegistro(*ds_, buffer, "MLOPEZ", RelojServidor());
  // The paste brought back the copied SEC_CONC, so a value of 3 would become 9003. The query below
  // finds the row by the same sum.
  ds_->FieldByName("SEC_CONC")->SetAsInteger(ds_->FieldByName("SEC_CONC")->AsInteger() + 9000);
  ds_->Post();
  // Post only records the row among the local changes; this call sends it, tolerating no errors,
  // and returns how many there were.
  EXPECT_EQ(ds_->ApplyUpdates(0), 0) << ds_->LastApplyError().toStdString();

  // A second dataset reads the row back from the server, so the checks do not depend on what the
  // first one holds in memory.
  auto leido = datatest::Deductions(
      *conexion_, "QryLeido",
      QString(" WHERE COD_EMPR = 1 AND SEC_CONC = %1").arg(original[7].toInt() + 9000));
  leido->Open();
  ASSERT_EQ(leido->RecordCount(), 1);
  EXPECT_EQ(leido->FieldByName("ACT_USUA")->AsString().trimmed(), "MLOPEZ");
  EXPECT_EQ(leido->FieldByName("ACT_ESTA")->AsString(), "A");
  EXPECT_EQ(leido->FieldByName("NUM_CUOT")->AsFloat(), original[9].toDouble());
}

TEST_F(RecordTools, PasteWhileEditingDiscardsTheEditWithoutAsking) {
  QVariantList buffer;
  framework::CopiarRegistro(*ds_, buffer);
  const double cuotas = ds_->FieldByName("NUM_CUOT")->AsFloat();
  // The paste leaves the cursor on a new row, so the bookmark is needed to return to the edited
  // one.
  const data::TBookmark fila = ds_->GetBookmark();
  ds_->Edit();
  // With 12 instalments the edit makes 17; both the pasted row and the original must show 12
  // afterwards.
  ds_->FieldByName("NUM_CUOT")->SetAsFloat(cuotas + 5);

  framework::PegarRegistro(*ds_, buffer, "JPEREZ", RelojServidor());
  EXPECT_EQ(ds_->State(), data::dsInsert);
  EXPECT_EQ(ds_->FieldByName("NUM_CUOT")->AsFloat(), cuotas) << "the copy's value, not the edit";
  ds_->Cancel();
  ds_->GotoBookmark(fila);
  EXPECT_EQ(ds_->FieldByName("NUM_CUOT")->AsFloat(), cuotas) << "the edit was dropped";
  EXPECT_EQ(ds_->ChangeCount(), 0);
}

TEST_F(RecordTools, ServerClockFailureDuringPasteKeepsTheDefaultTimeAndFillsTheRest) {
  QVariantList buffer;
  framework::CopiarRegistro(*ds_, buffer);
  data::SDCOMConnection sinSesion;  // the server refuses it: BuscarFechaServidor fails
  // The clock's exception does not leave the paste: only ACT_HORA goes without its value, and the
  // remaining columns are still filled.
  framework::PegarRegistro(*ds_, buffer, "JPEREZ",
                           [&] { return framework::BuscarFechaServidor(sinSesion); });
  EXPECT_DOUBLE_EQ(ds_->FieldByName("ACT_HORA")->AsDateTime().Days(), kHoraDefecto.Days());
  EXPECT_EQ(ds_->FieldByName("ACT_USUA")->AsString().trimmed(), "JPEREZ");
  EXPECT_EQ(ds_->FieldByName("ACT_ESTA")->AsString(), "A");
  EXPECT_EQ(ds_->FieldByName("NUM_CUOT")->Value(), buffer[9]);
}

TEST_F(RecordTools, PasteBeforeAnyCopyKeepsTheNewRecordDefaults) {
  // With an empty buffer there is nothing to write over the defaults, so 99 stays and COD_EMPL,
  // which has no default, is null. The audit columns are stamped all the same.
  framework::PegarRegistro(*ds_, {}, "JPEREZ", RelojServidor());
  EXPECT_EQ(ds_->FieldByName("NUM_CUOT")->AsFloat(), 99);
  EXPECT_TRUE(ds_->FieldByName("COD_EMPL")->IsNull());
  EXPECT_EQ(ds_->FieldByName("ACT_ESTA")->AsString(), "A");
}

TEST_F(RecordTools, ChainedBeforePostStampsListedDatasetsOnlyAndThenRunsTheirHandler) {
  framework::TListaBeforePost lista;
  int propios = 0;
  // Assigned before registering, because registering remembers the handler found on the dataset
  // and chains it after the stamp.
  ds_->BeforePost = [&](TDataSet& d) {
    ++propios;
    EXPECT_DOUBLE_EQ(d.FieldByName("ACT_HORA")->AsDateTime().Days(), kHoraServidor.Days())
        << "the remembered handler runs after the stamp";
  };
  framework::RegistrarBeforePost(lista, *ds_, RelojServidor());
  framework::RegistrarBeforePost(lista, *ds_, RelojServidor());  // twice: one stamp, one call
  EXPECT_TRUE(lista.Contiene(ds_.get()));
  EXPECT_EQ(lista.Count(), 1);

  ds_->Edit();
  // An old time is put in the row so that the stamp is visible: 2001 must turn into the server's
  // 2026 time during Post.
  ds_->FieldByName("ACT_HORA")->SetAsDateTime(kHoraDefecto);
  ds_->Post();
  EXPECT_EQ(propios, 1);
  EXPECT_DOUBLE_EQ(ds_->FieldByName("ACT_HORA")->AsDateTime().Days(), kHoraServidor.Days());

  // A dataset that is not listed is left alone, even when the chained handler is called
  // for it.
  auto otro = datatest::Deductions(*conexion_, "QryOtro", " WHERE COD_EMPR = 1");
  otro->Open();
  otro->Edit();
  otro->FieldByName("ACT_HORA")->SetAsDateTime(kHoraDefecto);
  // The handler is called directly because this dataset was never registered and its own Post
  // would not reach it.
  lista.BeforePostMaestro(*otro, RelojServidor());
  EXPECT_FALSE(lista.Contiene(otro.get()));
  EXPECT_DOUBLE_EQ(otro->FieldByName("ACT_HORA")->AsDateTime().Days(), kHoraDefecto.Days());
  otro->Cancel();
}

TEST_F(RecordTools, ChainedStampingFailureStopsThePost) {
  framework::TListaBeforePost lista;
  bool propio = false;
  ds_->BeforePost = [&](TDataSet&) { propio = true; };
  data::SDCOMConnection sinSesion;
  // Unlike the paste, the stamp lets the clock's failure through: the exception comes out of Post
  // before the remembered handler is called, so no row is posted with a wrong time.
  framework::RegistrarBeforePost(lista, *ds_,
                                 [&] { return framework::BuscarFechaServidor(sinSesion); });
  const double cuotas = ds_->FieldByName("NUM_CUOT")->AsFloat();
  ds_->Edit();
  ds_->FieldByName("NUM_CUOT")->SetAsFloat(cuotas + 1);
  EXPECT_THROW(ds_->Post(), rtl::EDatabaseError);
  EXPECT_FALSE(propio);
  EXPECT_EQ(ds_->State(), data::dsEdit) << "the row is still being edited";
  ds_->Cancel();
  // Zero pending changes after Cancel shows that the failed Post left nothing to be sent to the
  // server.
  EXPECT_EQ(ds_->ChangeCount(), 0);
}

}  // namespace
