/*
 * Pins down how a dataset behaves towards its callers: which events fire and in what order, how an
 * edit ends, how fields convert or refuse values, and how sorting, the change log and data sources
 * respond. The tests build their own dataset, act on it and compare state, RecNo, counts and
 * values with literals. Rules with several variants are tables: a case struct carries lambdas or
 * values, one TEST_P body runs them, and the instantiation lists the results. Many literals hang
 * on the fixture's rows, which read as COD 1 Pérez, 2 perales, 3 Gómez, 4 with a null NOMBRE and 5
 * PEÑA.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/Variants.h"
#include "tests/platform/data/EventLog.h"
#include "tests/platform/data/MemoryDataSet.h"

namespace {

using namespace data;
using datatest::EventLog;
using datatest::MemoryDataSet;

// ---------------------------------------------------------------- event order

struct EventCase {
  // Becomes the suffix of the test's name through the lambda that ends the instantiation, so
  // googletest needs it to be unique in the table and made of letters, digits or underscores.
  const char* name;
  std::function<void(TDataSet&)> setup;  // runs on the open dataset, on row 1, before logging
  std::function<void(TDataSet&)> action;
  // Event names in firing order, separated by single spaces as the log writes them. An empty
  // string means that the action must fire nothing.
  const char* events;
  TDataSetState state;
  // RecNo counts from 1. It is -1 both on a closed dataset and on a new row that is not posted
  // yet.
  int recNo;
};

// googletest finds this overload by argument type. Without it a failing case would be printed as
// the raw bytes of the struct.
void PrintTo(const EventCase& c, std::ostream* os) { *os << c.name; }

class EventOrder : public ::testing::TestWithParam<EventCase> {};

TEST_P(EventOrder, FiresTheEventsInOrderAndEndsInTheState) {
  const EventCase& c = GetParam();
  MemoryDataSet ds(3);
  ds.Open();
  // A null setup means the case starts straight from the freshly opened dataset on row 1.
  if (c.setup) c.setup(ds);
  EventLog log;
  // The log is attached after the setup, so events fired while preparing, such as those of the
  // Close that comes before the Open case, do not appear in the comparison.
  log.Attach(ds);
  c.action(ds);
  EXPECT_EQ(log.Text(), c.events);
  EXPECT_EQ(ds.State(), c.state);
  EXPECT_EQ(ds.RecNo(), c.recNo);
}

// Leaves a modified edit pending on the current row, neither posted nor cancelled. The cases that
// follow rely on that to tell a modified edit from an untouched one.
auto EditName = [](TDataSet& ds) {
  ds.Edit();
  ds.FieldByName("NOMBRE")->SetAsString("Cambiado");
};

// Leaving a row by Next first settles the edit: a modified one is posted, an untouched one is
// cancelled, and only then does the scroll pair fire, ending on row 2. Next on the last row still
// fires BeforeScroll but no AfterScroll, so BeforeScroll alone does not prove a move. Deleting row
// 1 of 3 leaves RecNo at 1 because the following row takes its place. A failed Locate fires
// nothing, as the search comes before any move.
INSTANTIATE_TEST_SUITE_P(
    Actions, EventOrder,
    ::testing::Values(
        EventCase{"Open", [](TDataSet& ds) { ds.Close(); }, [](TDataSet& ds) { ds.Open(); },
                  "BeforeOpen AfterOpen AfterScroll", dsBrowse, 1},
        EventCase{"Close", nullptr, [](TDataSet& ds) { ds.Close(); }, "BeforeClose AfterClose",
                  dsInactive, -1},
        EventCase{"Next", nullptr, [](TDataSet& ds) { ds.Next(); }, "BeforeScroll AfterScroll",
                  dsBrowse, 2},
        EventCase{"NextAtLastRowDoesNotScroll", [](TDataSet& ds) { ds.Last(); },
                  [](TDataSet& ds) { ds.Next(); }, "BeforeScroll", dsBrowse, 3},
        EventCase{"Last", nullptr, [](TDataSet& ds) { ds.Last(); }, "BeforeScroll AfterScroll",
                  dsBrowse, 3},
        EventCase{"Insert", nullptr, [](TDataSet& ds) { ds.Insert(); },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", dsInsert, -1},
        EventCase{"Append", nullptr, [](TDataSet& ds) { ds.Append(); },
                  "BeforeInsert BeforeScroll OnNewRecord AfterInsert AfterScroll", dsInsert, -1},
        EventCase{"Edit", nullptr, [](TDataSet& ds) { ds.Edit(); }, "BeforeEdit AfterEdit", dsEdit,
                  1},
        EventCase{"EditWhileEditingDoesNothing", [](TDataSet& ds) { ds.Edit(); },
                  [](TDataSet& ds) { ds.Edit(); }, "", dsEdit, 1},
        EventCase{"Post", EditName, [](TDataSet& ds) { ds.Post(); }, "BeforePost AfterPost",
                  dsBrowse, 1},
        EventCase{"PostInBrowseDoesNothing", nullptr, [](TDataSet& ds) { ds.Post(); }, "", dsBrowse,
                  1},
        EventCase{"CancelEdit", EditName, [](TDataSet& ds) { ds.Cancel(); },
                  "BeforeCancel AfterCancel", dsBrowse, 1},
        EventCase{"CancelInsertReturnsToTheRow", [](TDataSet& ds) { ds.Insert(); },
                  [](TDataSet& ds) { ds.Cancel(); }, "BeforeCancel AfterCancel AfterScroll",
                  dsBrowse, 1},
        EventCase{"Delete", nullptr, [](TDataSet& ds) { ds.Delete(); },
                  "BeforeDelete BeforeScroll AfterDelete AfterScroll", dsBrowse, 1},
        EventCase{"DeleteWhileInsertingCancels", [](TDataSet& ds) { ds.Insert(); },
                  [](TDataSet& ds) { ds.Delete(); }, "BeforeCancel AfterCancel AfterScroll",
                  dsBrowse, 1},
        EventCase{"NextPostsAModifiedEdit", EditName, [](TDataSet& ds) { ds.Next(); },
                  "BeforePost AfterPost BeforeScroll AfterScroll", dsBrowse, 2},
        EventCase{"NextCancelsAnUntouchedEdit", [](TDataSet& ds) { ds.Edit(); },
                  [](TDataSet& ds) { ds.Next(); },
                  "BeforeCancel AfterCancel BeforeScroll AfterScroll", dsBrowse, 2},
        EventCase{"LocateFound", nullptr, [](TDataSet& ds) { EXPECT_TRUE(ds.Locate("COD", 3)); },
                  "BeforeScroll AfterScroll", dsBrowse, 3},
        EventCase{"LocateMissingStaysPut", nullptr,
                  [](TDataSet& ds) { EXPECT_FALSE(ds.Locate("COD", 99)); }, "", dsBrowse, 1},
        EventCase{
            "LookupNeverMoves", nullptr,
            [](TDataSet& ds) { EXPECT_EQ(ds.Lookup("COD", 3, "NOMBRE").toString(), "Gómez"); }, "",
            dsBrowse, 1},
        EventCase{"RecNoMoves", nullptr, [](TDataSet& ds) { ds.SetRecNo(3); },
                  "BeforeScroll AfterScroll", dsBrowse, 3}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- EAbort in Before handlers

struct AbortCase {
  const char* name;
  // A pointer to the member that holds the handler, which lets one test body install the aborting
  // handler on whichever event the case names.
  TDataSet::Event TDataSet::*handler;
  std::function<void(TDataSet&)> setup;
  std::function<void(TDataSet&)> action;
};

void PrintTo(const AbortCase& c, std::ostream* os) { *os << c.name; }

class AbortInBefore : public ::testing::TestWithParam<AbortCase> {};

// Takes a snapshot of state, position, counts and a field value, makes the chosen handler abort,
// and expects the action to throw with the snapshot still true. An action therefore may not change
// anything before its Before events have returned.
TEST_P(AbortInBefore, CancelsSilentlyAndKeepsTheState) {
  const AbortCase& c = GetParam();
  MemoryDataSet ds(3);
  ds.Open();
  // Starting on row 2 makes an unwanted move visible: First would show as RecNo 1 and Next as
  // RecNo 3.
  ds.Next();
  if (c.setup) c.setup(ds);
  const TDataSetState state = ds.State();
  const int recNo = ds.RecNo(), count = ds.RecordCount(), changes = ds.ChangeCount();
  // In the EditName cases this reads the pending text "Cambiado", so the later comparison also
  // proves that an aborted Post or Cancel keeps what was typed. The Active checks cover the
  // BeforeOpen case, where there is no row to read.
  const QString name = ds.Active() ? ds.FieldByName("NOMBRE")->AsString() : QString();
  // Installed only after the Next and the setup above. A BeforeScroll handler set earlier would
  // already abort that Next, outside the EXPECT_THROW.
  ds.*(c.handler) = [](TDataSet&) { rtl::Abort(); };
  EXPECT_THROW(c.action(ds), rtl::EAbort);
  EXPECT_EQ(ds.State(), state);
  EXPECT_EQ(ds.RecNo(), recNo);
  EXPECT_EQ(ds.RecordCount(), count);
  EXPECT_EQ(ds.ChangeCount(), changes);
  if (ds.Active()) {
    EXPECT_EQ(ds.FieldByName("NOMBRE")->AsString(), name);
  }
}

// One handler can guard several actions: BeforeScroll is tried through Next, Insert and Delete. In
// the last case First has to post the modified edit before it moves, so an abort in BeforePost
// also stops the navigation and leaves the cursor on row 2 in edit state.
INSTANTIATE_TEST_SUITE_P(
    Handlers, AbortInBefore,
    ::testing::Values(
        AbortCase{"BeforeOpen", &TDataSet::BeforeOpen, [](TDataSet& ds) { ds.Close(); },
                  [](TDataSet& ds) { ds.Open(); }},
        AbortCase{"BeforeClose", &TDataSet::BeforeClose, nullptr, [](TDataSet& ds) { ds.Close(); }},
        AbortCase{"BeforeInsert", &TDataSet::BeforeInsert, nullptr,
                  [](TDataSet& ds) { ds.Insert(); }},
        AbortCase{"BeforeEdit", &TDataSet::BeforeEdit, nullptr, [](TDataSet& ds) { ds.Edit(); }},
        AbortCase{"BeforePost", &TDataSet::BeforePost, EditName, [](TDataSet& ds) { ds.Post(); }},
        AbortCase{"BeforeCancel", &TDataSet::BeforeCancel, EditName,
                  [](TDataSet& ds) { ds.Cancel(); }},
        AbortCase{"BeforeDelete", &TDataSet::BeforeDelete, nullptr,
                  [](TDataSet& ds) { ds.Delete(); }},
        AbortCase{"BeforeScrollOnNext", &TDataSet::BeforeScroll, nullptr,
                  [](TDataSet& ds) { ds.Next(); }},
        AbortCase{"BeforeScrollOnInsert", &TDataSet::BeforeScroll, nullptr,
                  [](TDataSet& ds) { ds.Insert(); }},
        AbortCase{"BeforeScrollOnDelete", &TDataSet::BeforeScroll, nullptr,
                  [](TDataSet& ds) { ds.Delete(); }},
        AbortCase{"BeforePostWhenNavigatingAway", &TDataSet::BeforePost, EditName,
                  [](TDataSet& ds) { ds.First(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// By the time OnNewRecord runs the insert has already begun, so an exception from it has to undo
// the new row and return to browsing. ViewCount is checked because RecordCount leaves out a
// pending row and would read 3 either way.
TEST(DataSetInsert, FailingOnNewRecordLeavesNoPendingRow) {
  MemoryDataSet ds(3);
  ds.Open();
  ds.OnNewRecord = [](TDataSet&) { throw rtl::EDatabaseError("sin valores"); };
  EXPECT_THROW(ds.Append(), rtl::EDatabaseError);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(ds.ViewCount(), 3);
}

// ---------------------------------------------------------------- leaving an edit

struct LeaveCase {
  const char* name;
  std::function<void(TDataSet&)> leave;  // runs while row 2 is edited and modified
  TDataSetState state;
  int rows, changes;
  // In each case of the table this equals rows plus changes. Posting one edit on 3 rows gives 3 +
  // 1 = 4, and deleting one gives 2 + 1 = 3, because the log still needs a record to restore from.
  // A higher number means that the edit leaked its working record.
  uint32_t records;  // records the table holds afterwards
};

void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class LeaveEdit : public ::testing::TestWithParam<LeaveCase> {};

// However an edit ends, nothing of it stays: not its record, not its row, not its changes, and
// the next edit reads its own row as read.
TEST_P(LeaveEdit, LeavesNothingOfTheEditBehind) {
  const LeaveCase& c = GetParam();
  MemoryDataSet ds(3);
  ds.Open();
  ds.Next();
  EditName(ds);
  c.leave(ds);
  EXPECT_EQ(ds.State(), c.state);
  EXPECT_FALSE(ds.Modified());
  EXPECT_EQ(ds.RecordCount(), c.rows);
  EXPECT_EQ(ds.ChangeCount(), c.changes);
  EXPECT_EQ(ds.Table().LiveRecords(), c.records);
  // The Close case ends here, since the steps below need an open dataset.
  if (!ds.Active()) return;
  // New records are made after the edit has ended so that leftovers of it would surface in them or
  // in the next edit. In the two BeforePost cases the handler is still installed, so a post made
  // from here on meets it too.
  ds.AppendRecord({9, "nueva", rtl::Null(), 1.0});
  ds.First();
  ds.Edit();
  // Nothing has been written in this edit yet, so the old and the current value must agree. A
  // stale copy from the earlier edit would show up as a difference.
  EXPECT_EQ(ds.FieldByName("NOMBRE")->OldValue(), ds.FieldByName("NOMBRE")->Value());
  // RowValue counts rows from 0, so row 0 is the one First went to. The view and the field must
  // read the same row while it is being edited.
  EXPECT_EQ(ds.RowValue(0, ds.FieldByName("COD")).toInt(), ds.FieldByName("COD")->AsInteger());
  ds.Cancel();
}

// Ends the edit from inside the Post that is running. When the handler returns, Post has to notice
// that there is nothing left to store: the table expects 3 rows and no change, just as after a
// plain Cancel.
auto CancelInBeforePost = [](TDataSet& ds) {
  ds.BeforePost = [](TDataSet& d) { d.Cancel(); };
  ds.Post();
};
// The harsher variant: the row being posted is gone along with all the others when the handler
// returns, so Post must not go on to use it.
auto EmptyInBeforePost = [](TDataSet& ds) {
  ds.BeforePost = [](TDataSet& d) { d.EmptyDataSet(); };
  ds.Post();
};

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveEdit,
    ::testing::Values(
        LeaveCase{"Cancel", [](TDataSet& ds) { ds.Cancel(); }, dsBrowse, 3, 0, 3},
        LeaveCase{"Post", [](TDataSet& ds) { ds.Post(); }, dsBrowse, 3, 1, 4},
        LeaveCase{"Delete", [](TDataSet& ds) { ds.Delete(); }, dsBrowse, 2, 1, 3},
        LeaveCase{"EmptyDataSet", [](TDataSet& ds) { ds.EmptyDataSet(); }, dsBrowse, 0, 0, 0},
        LeaveCase{"Close", [](TDataSet& ds) { ds.Close(); }, dsInactive, 0, 0, 0},
        LeaveCase{"CancelInBeforePost", CancelInBeforePost, dsBrowse, 3, 0, 3},
        LeaveCase{"EmptyDataSetInBeforePost", EmptyInBeforePost, dsBrowse, 0, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- fields

TEST(DataSetFields, WritingOutsideEditModeNamesTheDataSet) {
  MemoryDataSet ds(3);
  ds.Open();
  // The message itself is compared, which EXPECT_THROW cannot do. FAIL catches the case where
  // nothing is thrown and the catch block would be skipped unnoticed.
  try {
    ds.FieldByName("NOMBRE")->SetAsString("x");
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "QryPrueba: El dataset no está en modo de edición o inserción");
  }
}

// The two lookups differ in how they miss: FindField returns nullptr for callers that want to
// test, while FieldByName throws and so never hands back a null pointer here.
TEST(DataSetFields, FieldNotFoundNamesDataSetAndFieldAndLookupIgnoresCase) {
  MemoryDataSet ds(1);
  ds.Open();
  EXPECT_EQ(ds.FieldByName("nombre"), ds.FieldByName("NOMBRE"));
  EXPECT_EQ(ds.FindField("NO_EXISTE"), nullptr);
  try {
    ds.FieldByName("NO_EXISTE");
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "QryPrueba: Campo 'NO_EXISTE' no encontrado");
  }
}

TEST(DataSetFields, PersistentFieldBindsByNameAndAMissingColumnIsNamed) {
  MemoryDataSet ds(2);
  // Declared before Open and in lower case, yet it binds to the VALOR column, whose first row
  // holds 10.5. The pointer stays with the declared field, so it can be read after opening.
  TField* valor = ds.AddField("valor", ftFloat);
  ds.Open();
  EXPECT_EQ(ds.FieldCount(), 1) << "declared fields replace the result's";
  EXPECT_DOUBLE_EQ(valor->AsFloat(), 10.5);
  ds.Close();
  // No column of the result has this name. The open must fail as a whole and leave the dataset
  // closed, even though the other declared field could be bound.
  ds.AddField("SEC_CONC", ftInteger);
  try {
    ds.Open();
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "QryPrueba: Campo 'SEC_CONC' no encontrado");
  }
  EXPECT_FALSE(ds.Active());
}

TEST(DataSetFields, OnValidateSeesTheNewValueAndItsRefusalKeepsTheOldOne) {
  MemoryDataSet ds(2);
  ds.Open();
  TField* nombre = ds.FieldByName("NOMBRE");
  QString seen;
  // The handler runs with the new value already in the field, so it validates by reading the field
  // itself. If it throws, the value before this write returns: "BUENO", not the "Pérez" that was
  // read from the table.
  nombre->OnValidate = [&](TField& f) {
    seen = f.AsString();
    if (f.AsString() == "MALO") throw rtl::EDatabaseError("El empleado [MALO] no existe!");
  };
  ds.Edit();
  nombre->SetAsString("BUENO");
  EXPECT_THROW(nombre->SetAsString("MALO"), rtl::EDatabaseError);
  EXPECT_EQ(seen, "MALO");
  EXPECT_EQ(nombre->AsString(), "BUENO");
  EXPECT_EQ(ds.State(), dsEdit);
}

// The counterpart of the rollback above. Putting the previous value back must not undo a write
// that the handler made to the same field, so after the exception the field is null rather than
// "X" or "Pérez".
TEST(DataSetFields, RefusedValueStaysOutAndTheHandlersOwnClearingStays) {
  MemoryDataSet ds(2);
  ds.Open();
  TField* nombre = ds.FieldByName("NOMBRE");
  nombre->OnValidate = [](TField& f) {
    f.Clear();  // a nested write to the same field must not loop
    throw rtl::EDatabaseError("El Concepto [9] no existe!");
  };
  ds.Edit();
  EXPECT_THROW(nombre->SetAsString("X"), rtl::EDatabaseError);
  // Neither the refused value nor the one before it: the handler cleared the field.
  EXPECT_TRUE(nombre->IsNull());
  EXPECT_EQ(ds.State(), dsEdit);
}

// BeforePost comes before the required check, which leaves the handler a chance to fill in missing
// values. After the refusal the dataset stays in dsInsert so the user can complete the row, and
// RecordCount stays at 1 because the row is still pending. The message carries the display label,
// not the field name.
TEST(DataSetFields, RequiredFieldFailsAfterBeforePostWithItsLabel) {
  MemoryDataSet ds(1);
  ds.Open();
  TField* nombre = ds.FieldByName("NOMBRE");
  nombre->SetRequired(true);
  nombre->SetDisplayLabel("Nombres Empleado");
  bool beforePost = false;
  ds.BeforePost = [&](TDataSet&) { beforePost = true; };
  ds.Append();
  ds.FieldByName("COD")->SetAsInteger(9);
  try {
    ds.Post();
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(), "El campo 'Nombres Empleado' debe tener un valor");
  }
  EXPECT_TRUE(beforePost);
  EXPECT_EQ(ds.State(), dsInsert);
  EXPECT_EQ(ds.RecordCount(), 1);
}

struct ValueCase {
  const char* name;
  TFieldType type;
  // The maximum length for text fields. The other types in the table pass 0.
  int size;
  QVariant input;
  const char* displayFormat;
  bool currency;
  // The plain text of the value, which the display format and the currency flag must not affect.
  // Only displayText reflects them.
  const char* asString;
  const char* displayText;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.name; }

class FieldValues : public ::testing::TestWithParam<ValueCase> {};

TEST_P(FieldValues, ConvertAndShowByType) {
  const ValueCase& c = GetParam();
  TClientDataSet ds;
  ds.setObjectName("CdsValores");
  // The field is declared first because CreateDataSet builds an empty, open dataset from the
  // declared fields, with no table behind it.
  TField* f = ds.AddField("V", c.type, c.size);
  f->SetDisplayFormat(c.displayFormat);
  f->SetCurrency(c.currency);
  ds.CreateDataSet();
  ds.Append();
  f->SetValue(c.input);
  EXPECT_EQ(f->AsString(), c.asString);
  EXPECT_EQ(f->DisplayText(), c.displayText);
  ds.Post();
  EXPECT_EQ(f->AsString(), c.asString) << "stored value reads the same";
}

// The smallint case reads " 12" as the number 12 and shows it through "000" as "012", while
// AsString stays "12". With the currency flag and no pattern, -1234.5 is shown as "($1,234.50)",
// parentheses marking the negative. In the date pattern "nn" stands for minutes and "mm" for the
// month, giving "22/12/2026 10:15". Empty text in a number field clears it instead of failing to
// convert.
INSTANTIATE_TEST_SUITE_P(
    Types, FieldValues,
    ::testing::Values(
        ValueCase{"TextTruncatedToSize", ftString, 4, QString("abcdef"), "", false, "abcd", "abcd"},
        ValueCase{"SmallintFromText", ftSmallint, 0, QString(" 12"), "000", false, "12", "012"},
        ValueCase{"FloatWithPattern", ftFloat, 0, 1234.5, "#,##0.00", false, "1234.5", "1,234.50"},
        ValueCase{"FloatAsMoney", ftFloat, 0, -1234.5, "", true, "-1234.5", "($1,234.50)"},
        ValueCase{"DateTimeWithPattern", ftDateTime, 0,
                  QVariant::fromValue(rtl::EncodeDateTime(2026, 12, 22, 10, 15, 0, 0)),
                  "dd/mm/yyyy hh:nn", false, "22/12/2026 10:15:00", "22/12/2026 10:15"},
        ValueCase{"DateFromText", ftDate, 0, QString("22/12/2026"), "", false, "22/12/2026",
                  "22/12/2026"},
        ValueCase{"BooleanFromText", ftBoolean, 0, QString("true"), "", false, "True", "True"},
        ValueCase{"EmptyTextClearsANumber", ftInteger, 0, QString(""), "", false, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Two kinds of refusal: a number that does not fit the type is a database error that names the
// allowed range, while text that is no number is a conversion error. Neither touches the field,
// which is still null at the end.
TEST(DataSetFields, OutOfRangeAndBadTextAreRefused) {
  TClientDataSet ds;
  TField* f = ds.AddField("COD_EMPR", ftSmallint);
  f->SetDisplayLabel("Código Empresa");
  ds.CreateDataSet();
  ds.Append();
  try {
    // 40000 is above 32767. Narrowing it to 16 bits would silently store 40000 - 65536 = -25536.
    f->SetAsInteger(40000);
    FAIL() << "no error";
  } catch (const rtl::EDatabaseError& e) {
    EXPECT_EQ(e.Message(),
              "40000 no es un valor válido para el campo 'Código Empresa'. El rango permitido es "
              "de -32768 a 32767");
  }
  EXPECT_THROW(f->SetAsString("abc"), rtl::EConvertError);
  EXPECT_TRUE(f->IsNull());
}

// A whole number past the 64-bit range, as text or as a double, is out of the field's range:
// never wrapped into one that fits a large integer.
TEST(DataSetFields, WholeNumbersPastSixtyFourBitsAreOutOfRange) {
  TClientDataSet ds;
  TField* f = ds.AddField("IMPORTE", ftLargeint);
  ds.CreateDataSet();
  ds.Append();
  // The signed 64-bit range ends near 9.22e18 on both sides, so -9.3e18 is only just outside it.
  // NaN is in the list because it compares false with both limits, which a check written as two
  // comparisons would let through.
  for (const QVariant& v : {QVariant(QString("1e20")), QVariant(QString("-1e30")), QVariant(1e20),
                            QVariant(-9.3e18), QVariant(std::nan(""))})
    EXPECT_THROW(f->SetValue(v), rtl::EDatabaseError) << v.toString().toStdString();
  EXPECT_TRUE(f->IsNull());
  // Exponent notation is not refused as such: 9e15 is whole and within range, so it is stored
  // exactly.
  f->SetValue(QString("9e15"));
  EXPECT_EQ(f->AsLargeInt(), qint64(9'000'000'000'000'000));
}

// A float read as a whole number is rounded; one no 64-bit number holds is a conversion error,
// never an unspecified number.
TEST(DataSetFields, AFloatPastSixtyFourBitsIsNoWholeNumber) {
  TClientDataSet ds;
  TField* f = ds.AddField("IMPORTE", ftFloat);
  ds.CreateDataSet();
  ds.Append();
  // A half is rounded away from zero. Rounding to even, or adding 0.5 and taking the floor, would
  // both give -2.
  f->SetValue(-2.5);
  EXPECT_EQ(f->AsLargeInt(), -3);
  // Just below the limit of 9223372036854775807, so it still converts. The 9.3e18 in the loop
  // below is just above it.
  f->SetValue(9.2e18);
  EXPECT_EQ(f->AsLargeInt(), qint64(9'200'000'000'000'000'000));
  for (double v : {9.3e18, -9.3e18, 1e300, -1e300}) {
    // Storing the value is fine because the field is a float. Only reading it as a whole number
    // throws.
    f->SetValue(v);
    EXPECT_THROW(f->AsLargeInt(), rtl::EConvertError) << v;
    EXPECT_THROW(f->AsInteger(), rtl::EConvertError) << v;
  }
}

// ---------------------------------------------------------------- calculated fields

TEST(DataSetCalcFields, ComputedInCalcStateForTheRowBeingComputedOnlyWhenLookedAt) {
  // With 1000 rows, a dataset that computed them all on opening would be caught by the contents of
  // the computed list.
  MemoryDataSet ds(1000);
  // Declared fields replace those of the result, so the columns that the handler reads have to be
  // declared next to the calculated one.
  TField* cod = ds.AddField("COD", ftInteger);
  ds.AddField("VALOR", ftFloat);
  TField* doble = ds.AddField("DOBLE", ftFloat, 0, fkCalculated);
  std::vector<int> computed;
  bool calcState = true;
  ds.OnCalcFields = [&](TDataSet& d) {
    // Accumulates with "and", so one call in another state leaves it false for the final check.
    calcState = calcState && d.State() == dsCalcFields;
    computed.push_back(d.FieldByName("COD")->AsInteger());
    d.FieldByName("DOBLE")->SetAsFloat(d.FieldByName("VALOR")->AsFloat() * 2);
  };
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  ds.Open();
  EXPECT_EQ(computed, std::vector<int>({1})) << "only the current row";
  scrolls = 0;
  // View rows count from 0: row 1 is the second record, with VALOR 20, hence 40. The read of row 2
  // below asks for COD, a plain data field, so it computes nothing and 3 never enters the computed
  // list.
  EXPECT_DOUBLE_EQ(ds.RowValue(1, doble).toDouble(), 40.0);
  EXPECT_EQ(ds.RowDisplayText(2, cod), "3");
  EXPECT_EQ(ds.RecNo(), 1) << "a view read does not move the cursor";
  EXPECT_TRUE(rtl::VarIsNull(ds.RowValue(1000, cod))) << "past the last row: nothing";
  EXPECT_EQ(scrolls, 0);
  // The same read again must come from the stored result. The computed list stays at 1 and 2,
  // without a second 2.
  EXPECT_DOUBLE_EQ(ds.RowValue(1, doble).toDouble(), 40.0);
  EXPECT_EQ(computed, std::vector<int>({1, 2})) << "kept with the row";
  EXPECT_TRUE(calcState);
  ds.Edit();
  ds.FieldByName("VALOR")->SetAsFloat(7);
  // The new value 7 gives 14 before the row is posted, so a write to a data field has to
  // invalidate the calculated ones.
  EXPECT_DOUBLE_EQ(doble->AsFloat(), 14.0) << "recomputed while editing";
  EXPECT_THROW(doble->SetAsFloat(1), rtl::EDatabaseError) << "only its computation writes it";
  ds.Post();
  EXPECT_DOUBLE_EQ(doble->AsFloat(), 14.0);
  EXPECT_EQ(ds.State(), dsBrowse);
}

// While OnCalcFields runs only calculated fields may be written. The handler's exception travels
// out through Open, because opening computes the current row.
TEST(DataSetCalcFields, CalculatedFieldsCannotWriteDataFields) {
  MemoryDataSet ds(2);
  ds.AddField("COD", ftInteger);
  ds.AddField("X", ftString, 10, fkCalculated);
  ds.OnCalcFields = [](TDataSet& d) { d.FieldByName("COD")->SetAsInteger(5); };
  EXPECT_THROW(ds.Open(), rtl::EDatabaseError);
  EXPECT_FALSE(ds.Active()) << "the first row's calculation is part of the open";
}

TEST(DataSetCalcFields, LookupFieldTakesItsValueFromTheOtherDataSet) {
  // Declared before the dataset that looks into it, so it is destroyed after it, and opened first
  // so that its rows are there when the lookup runs.
  MemoryDataSet names(5);
  names.Open();
  MemoryDataSet ds(3);
  ds.AddField("COD", ftInteger);
  // The first COD is the key in this dataset, the second the key searched for in the other one,
  // and NOMBRE the column returned. On the last row COD is 3, which yields "Gómez".
  TField* nombre = ds.AddLookupField("NOMBRE_LK", ftString, 20, "COD", &names, "COD", "NOMBRE");
  ds.Open();
  ds.Last();
  EXPECT_EQ(nombre->AsString(), "Gómez");
}

// ---------------------------------------------------------------- navigation

struct LocateCase {
  const char* name;
  // Several field names are separated by semicolons. The values are then a list in the same order,
  // otherwise a single value.
  const char* fields;
  QVariant values;
  TLocateOptions options;
  int recNo;  // -1: not found
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }

class Locate : public ::testing::TestWithParam<LocateCase> {};

TEST_P(Locate, FindsTheFirstMatchingRow) {
  const LocateCase& c = GetParam();
  MemoryDataSet ds(5);
  ds.Open();
  // Starting on the last row shows that the search covers rows before the cursor, and a miss can
  // be told from a move to row 1, since RecNo must still be 5.
  ds.Last();
  const bool found = ds.Locate(c.fields, c.values, c.options);
  EXPECT_EQ(found, c.recNo > 0);
  EXPECT_EQ(ds.RecNo(), c.recNo > 0 ? c.recNo : 5);
}

// Ignoring case does not ignore accents: the prefix "PE" skips Pérez in row 1 and finds perales in
// row 2. Search values are converted to the field's type, so the text "3" finds COD 3, while "x"
// simply matches nothing and raises no error. With several fields, all must match: COD 4 with
// "PEÑA" fails although each value exists in some row.
INSTANTIATE_TEST_SUITE_P(
    Cases, Locate,
    ::testing::Values(
        LocateCase{"ExactText", "NOMBRE", QString("perales"), 0, 2},
        LocateCase{"CaseMatters", "NOMBRE", QString("PERALES"), 0, -1},
        LocateCase{"CaseInsensitive", "NOMBRE", QString("PERALES"), loCaseInsensitive, 2},
        LocateCase{"PartialIsAPrefix", "NOMBRE", QString("Pé"), loPartialKey, 1},
        LocateCase{"PartialCaseInsensitive", "NOMBRE", QString("PE"),
                   loCaseInsensitive | loPartialKey, 2},
        LocateCase{"PartialOnlyWithTheOption", "NOMBRE", QString("Pé"), 0, -1},
        LocateCase{"SeveralFields", "COD;NOMBRE", QVariantList{5, QString("PEÑA")}, 0, 5},
        LocateCase{"SeveralFieldsOneWrong", "COD;NOMBRE", QVariantList{4, QString("PEÑA")}, 0, -1},
        LocateCase{"NullMatchesNull", "NOMBRE", rtl::Null(), 0, 4},
        LocateCase{"NumberFromText", "COD", QString("3"), 0, 3},
        LocateCase{"TextThatIsNoNumberMatchesNothing", "COD", QString("x"), 0, -1},
        LocateCase{"Date", "FECHA", QVariant::fromValue(rtl::TDateTime(46001.0)), 0, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DataSetNavigation, WhileNotEofDeleteRemovesFromTheCurrentRowToTheEnd) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetRecNo(3);
  int deletes = 0;
  // Each Delete brings the next row under the cursor, so the loop needs no Next. Deleting the last
  // row has to set Eof; otherwise the loop would go on to rows 2 and 1. The limit of 10 keeps a
  // missing Eof from looping forever.
  while (!ds.Eof() && deletes < 10) {
    ds.Delete();
    ++deletes;
  }
  EXPECT_EQ(deletes, 3);
  EXPECT_EQ(ds.RecordCount(), 2);
  EXPECT_EQ(ds.ChangeCount(), 3);
}

TEST(DataSetNavigation, BookmarksSurviveInsertsAndFiltersButNotDeletes) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetRecNo(3);
  const TBookmark gomez = ds.GetBookmark();
  ds.First();
  const TBookmark perez = ds.GetBookmark();
  ds.Insert();
  ds.FieldByName("COD")->SetAsInteger(0);
  ds.Post();
  // The sign gives the order in the view: negative when the first bookmark lies before the second.
  // Insert places the new row ahead of the current one, here Pérez.
  EXPECT_LT(ds.CompareBookmarks(ds.GetBookmark(), perez), 0) << "inserted before Pérez";
  EXPECT_GT(ds.CompareBookmarks(gomez, perez), 0);
  ds.GotoBookmark(gomez);
  EXPECT_EQ(ds.FieldByName("NOMBRE")->AsString(), "Gómez");
  ds.SetFilter("COD <> 3");
  ds.SetFiltered(true);
  // The filter hides the row without removing it, so the bookmark is unusable only for as long as
  // the filter is on. After the Delete below it stays invalid.
  EXPECT_FALSE(ds.BookmarkValid(gomez));
  EXPECT_THROW(ds.GotoBookmark(gomez), rtl::EDatabaseError);
  ds.SetFiltered(false);
  ds.GotoBookmark(gomez);
  ds.Delete();
  EXPECT_FALSE(ds.BookmarkValid(gomez));
  ds.Close();
  ds.Open();
  EXPECT_FALSE(ds.BookmarkValid(perez)) << "a bookmark ends with the open it came from";
}

// ---------------------------------------------------------------- sorting the rows read

QList<int> Codes(TDataSet& ds) {
  QList<int> codes;
  for (int r = 0; r < ds.ViewCount(); ++r)
    codes << ds.RowValue(r, ds.FieldByName("COD")).toInt();
  return codes;
}

struct SortCase {
  const char* field;
  bool descending;
  // The COD values from the first row to the last after sorting.
  QList<int> codes;
};

class SortRows : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortRows, PutsTheRowsInTheFieldsOrder) {
  MemoryDataSet ds(5);
  ds.AddField("COD", ftInteger);
  ds.AddField("NOMBRE", ftString, 20);
  ds.AddField("FECHA", ftDateTime);
  ds.AddField("VALOR", ftFloat);
  // Worth -2 times VALOR, so ascending order on it must equal descending order on VALOR: 5, 2, 1,
  // 4, 3. To sort by it, SortRows needs the calculated value of rows that nobody has looked at
  // yet.
  ds.AddField("DOBLE", ftFloat, 0, fkCalculated);
  ds.OnCalcFields = [](TDataSet& d) {
    d.FieldByName("DOBLE")->SetAsFloat(-2 * d.FieldByName("VALOR")->AsFloat());
  };
  ds.Open();
  ds.SortRows(QString::fromLatin1(GetParam().field), GetParam().descending);
  EXPECT_EQ(Codes(ds), GetParam().codes);
}

// Nulls first; texts in Spanish order whatever their case and accents (Ñ after N).
INSTANTIATE_TEST_SUITE_P(
    DataSet, SortRows,
    ::testing::Values(SortCase{"NOMBRE", false, {4, 3, 5, 2, 1}},
                      SortCase{"NOMBRE", true, {1, 2, 5, 3, 4}},
                      SortCase{"FECHA", false, {3, 1, 2, 4, 5}},
                      SortCase{"VALOR", true, {5, 2, 1, 4, 3}},
                      SortCase{"DOBLE", false, {5, 2, 1, 4, 3}}));

TEST(DataSetSort, TheCurrentRowStaysWithoutAScrollAndAPendingEditIsPosted) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetRecNo(3);  // Gómez
  int scrolls = 0;
  ds.AfterScroll = [&](TDataSet&) { ++scrolls; };
  // A window that will not let the cursor leave its row is not asked: the row stays.
  ds.BeforeScroll = [](TDataSet&) { throw rtl::EAbort(QStringLiteral("no")); };
  TDataSource source;
  source.SetDataSet(&ds);
  QList<int> seen;
  // Reads the current row at the moment of each notification. The edit and the field write notify
  // as well, so only the last entry is checked.
  source.OnDataChange = [&](TDataSource&, TField*) { seen << ds.FieldByName("COD")->AsInteger(); };
  ds.Edit();
  ds.FieldByName("NOMBRE")->SetAsString(QStringLiteral("Zoe"));
  // Posts the pending edit before it orders the rows, so row 3 sorts as "Zoe" and comes last.
  // Sorting by the stored "Gómez" would put it second, right after the null.
  ds.SortRows(QStringLiteral("NOMBRE"), false);
  EXPECT_EQ(ds.State(), dsBrowse);
  EXPECT_EQ(Codes(ds), (QList<int>{4, 5, 2, 1, 3})) << "the posted value sorts";
  EXPECT_EQ(ds.FieldByName("COD")->AsInteger(), 3);
  EXPECT_EQ(ds.RecNo(), 5);
  EXPECT_EQ(scrolls, 0);
  ASSERT_FALSE(seen.isEmpty());
  EXPECT_EQ(seen.last(), 3) << "listeners hear the new order with the cursor on its row";
}

// Sorting has to place the deleted row too, although it is not visible. When the log is undone,
// COD 2 returns between PEÑA and Pérez, not at its place before the sort.
TEST(DataSetSort, ARowDeletedInTheLogComesBackInItsPlace) {
  MemoryDataSet ds(5);
  ds.Open();
  ds.SetRecNo(2);  // perales
  ds.Delete();
  ds.SortRows(QStringLiteral("NOMBRE"), false);
  ds.CancelUpdates();
  EXPECT_EQ(Codes(ds), (QList<int>{4, 3, 5, 2, 1}));
}

// ---------------------------------------------------------------- change log

TEST(DataSetChangeLog, KindsCountAndCancelUpdatesRestoresEverything) {
  MemoryDataSet ds(3);
  ds.Open();
  EditName(ds);
  ds.Post();
  EXPECT_EQ(ds.UpdateStatus(), usModified);
  EXPECT_EQ(ds.FieldByName("NOMBRE")->OldValue().toString(), "Pérez");
  ds.Next();
  ds.Delete();
  ds.Append();
  ds.FieldByName("COD")->SetAsInteger(9);
  ds.Post();
  EXPECT_EQ(ds.UpdateStatus(), usInserted);
  EXPECT_EQ(ds.ChangeCount(), 3);
  ds.Edit();  // editing without a change logs nothing
  ds.Post();
  EXPECT_EQ(ds.ChangeCount(), 3);
  ds.CancelUpdates();
  EXPECT_EQ(ds.ChangeCount(), 0);
  ASSERT_EQ(ds.RecordCount(), 3);
  QStringList names;
  for (ds.First(); !ds.Eof(); ds.Next()) names << ds.FieldByName("NOMBRE")->AsString();
  EXPECT_EQ(names, QStringList({"Pérez", "perales", "Gómez"}));
}

// An insert and the delete of that same row cancel out: a row that the source has never seen must
// not reach the log as a deletion.
TEST(DataSetChangeLog, DeletingAnInsertedRowLeavesNoChange) {
  MemoryDataSet ds(2);
  ds.Open();
  ds.Append();
  ds.FieldByName("COD")->SetAsInteger(9);
  ds.Post();
  ds.Delete();
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_EQ(ds.RecordCount(), 2);
}

TEST(DataSetChangeLog, EmptyDataSetDropsRowsAndLogButStaysOpen) {
  MemoryDataSet ds(3);
  ds.Open();
  // Puts one entry in the log, so the later count of 0 shows that EmptyDataSet really cleared it.
  ds.Delete();
  ds.EmptyDataSet();
  EXPECT_TRUE(ds.Active());
  EXPECT_TRUE(ds.IsEmpty());
  EXPECT_EQ(ds.ChangeCount(), 0);
  EXPECT_TRUE(ds.Eof() && ds.Bof());
  ds.Append();
  ds.FieldByName("COD")->SetAsInteger(1);
  ds.Post();
  EXPECT_EQ(ds.RecordCount(), 1);
}

TEST(DataSetChangeLog, ApplyWithoutAProviderIsRefused) {
  MemoryDataSet ds(2);
  ds.Open();
  EditName(ds);
  ds.Post();
  // The refusal must not consume the log. The posted change is still counted afterwards, so it is
  // not lost.
  EXPECT_THROW(ds.ApplyUpdates(-1), rtl::EDatabaseError);
  EXPECT_EQ(ds.ChangeCount(), 1);
}

// ---------------------------------------------------------------- data sources

struct CountingListener : TDataSourceListener {
  int changed = 0, scrolled = 0, record = 0, state = 0, active = 0, update = 0;
  TField* lastField = nullptr;
  void DataSetChanged(TDataSource&) override { ++changed; }
  void DataSetScrolled(TDataSource&) override { ++scrolled; }
  void RecordChanged(TDataSource&, TField* f) override { ++record, lastField = f; }
  void StateChanged(TDataSource&) override { ++state; }
  void ActiveChanged(TDataSource&) override { ++active; }
  void UpdateData(TDataSource&) override { ++update; }
  int Total() const { return changed + scrolled + record + state + active + update; }
};

TEST(DataSource, NotifiesListenersAndHandlersOfEachKindOfChange) {
  MemoryDataSet ds(3);
  TDataSource source;
  CountingListener a, b;
  source.AddListener(&a);
  source.AddListener(&b);
  std::vector<TField*> dataChanges;
  int stateChanges = 0, updateData = 0;
  source.OnDataChange = [&](TDataSource&, TField* f) { dataChanges.push_back(f); };
  source.OnStateChange = [&](TDataSource&) { ++stateChanges; };
  source.OnUpdateData = [&](TDataSource&) { ++updateData; };
  source.SetDataSet(&ds);
  ds.Open();
  EXPECT_EQ(a.active, 2) << "linked, then opened";
  EXPECT_EQ(source.State(), dsBrowse);
  // Drops what linking and opening reported, so that entry 0 below belongs to the Next.
  dataChanges.clear();
  ds.Next();
  EXPECT_EQ(a.scrolled, 1);
  EXPECT_TRUE(source.Edit());
  EXPECT_EQ(ds.State(), dsEdit);
  TField* nombre = ds.FieldByName("NOMBRE");
  nombre->SetAsString("Z");
  EXPECT_EQ(a.lastField, nombre);
  // Before the row is stored, listeners and the handler get one UpdateData call, their chance to
  // hand over values that they still hold.
  ds.Post();
  EXPECT_EQ(a.update, 1);
  EXPECT_EQ(updateData, 1);
  EXPECT_EQ(b.Total(), a.Total()) << "every listener hears everything";
  // An ASSERT, because the lines below index the vector and must not run if it is too short.
  ASSERT_GE(dataChanges.size(), 3u);
  EXPECT_EQ(dataChanges[0], nullptr) << "scroll";
  EXPECT_EQ(dataChanges[1], nombre) << "field change";
  EXPECT_GE(stateChanges, 3) << "open, edit, browse";
  source.SetAutoEdit(false);
  // The dataset is browsing again after the Post, so the false result comes from AutoEdit being
  // off.
  EXPECT_FALSE(source.Edit());
  source.SetEnabled(false);
  const int before = a.Total();
  ds.Next();
  EXPECT_EQ(a.Total(), before + 0) << "a disabled source tells nothing";
  // The dataset is still open and browsing; a disabled source reports itself as inactive all the
  // same.
  EXPECT_EQ(source.State(), dsInactive);
  source.RemoveListener(&b);
}

TEST(DataSource, DisableControlsNestsAndRefreshesOnceAtTheEnd) {
  MemoryDataSet ds(5);
  TDataSource source;
  CountingListener l;
  source.AddListener(&l);
  source.SetDataSet(&ds);
  ds.Open();
  const CountingListener start = l;
  // The calls are counted. Two disables need two enables, so the first EnableControls below still
  // leaves the controls off and the listener silent.
  ds.DisableControls();
  ds.DisableControls();
  ds.Next();
  ds.Edit();
  ds.FieldByName("NOMBRE")->SetAsString("Y");
  ds.Post();
  ds.EnableControls();
  EXPECT_TRUE(ds.ControlsDisabled());
  EXPECT_EQ(l.Total(), start.Total()) << "nothing while disabled";
  ds.EnableControls();
  EXPECT_FALSE(ds.ControlsDisabled());
  // The move, the edit and the post are folded into one general change and one state change. No
  // separate scroll is reported, since a full refresh covers the new position.
  EXPECT_EQ(l.changed, start.changed + 1);
  EXPECT_EQ(l.state, start.state + 1);
  EXPECT_EQ(l.scrolled, start.scrolled);
  const int total = l.Total();
  ds.DisableControls();
  ds.EnableControls();
  EXPECT_EQ(l.Total(), total) << "nothing happened: nothing to tell";
}

TEST(DataSource, OutlivesItsDataSetAndTheOtherWayRound) {
  CountingListener l;
  auto source = std::make_unique<TDataSource>();
  source->AddListener(&l);
  {
    // The inner scope destroys the dataset while the source is still linked to it. The dataset has
    // to clear the source's pointer, which would otherwise dangle.
    MemoryDataSet ds(1);
    source->SetDataSet(&ds);
    ds.Open();
  }
  EXPECT_EQ(source->DataSet(), nullptr);
  MemoryDataSet other(1);
  source->SetDataSet(&other);
  // The reverse order: the source goes first and has to unlink itself, or the Open below would
  // notify a destroyed object.
  source.reset();
  other.Open();  // no source left to notify
  EXPECT_TRUE(other.Active());
}

}  // namespace
