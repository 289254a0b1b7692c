#include <gtest/gtest.h>

#include <QPoint>
#include <cmath>
#include <string>

#include "platform/rtl/DateTime.h"
#include "protocol/Codec.h"

namespace {

using namespace protocol;

QVariant Null() { return QVariant::fromValue(nullptr); }
QVariant Date(double days) { return QVariant::fromValue(rtl::TDateTime(days)); }

// Values keep their kind across the wire: a Null that came back Unassigned (or a date
// that came back a plain number) would change what a field or a remote method sees.
void ExpectSameValue(const QVariant& a, const QVariant& b) {
  ASSERT_EQ(a.isValid(), b.isValid());
  if (!a.isValid()) return;
  if (a.typeId() == QMetaType::QVariantList) {
    ASSERT_EQ(b.typeId(), QMetaType::QVariantList);
    const auto la = a.toList(), lb = b.toList();
    ASSERT_EQ(la.size(), lb.size());
    for (qsizetype i = 0; i < la.size(); ++i) ExpectSameValue(la[i], lb[i]);
    return;
  }
  if (a.typeId() == QMetaType::fromType<rtl::TDateTime>().id()) {
    ASSERT_EQ(b.typeId(), a.typeId());
    EXPECT_EQ(a.value<rtl::TDateTime>().Days(), b.value<rtl::TDateTime>().Days());
    return;
  }
  if (a.typeId() == QMetaType::Nullptr) {
    EXPECT_EQ(b.typeId(), QMetaType::Nullptr);
    return;
  }
  if (a.typeId() == QMetaType::Int || a.typeId() == QMetaType::LongLong) {
    EXPECT_EQ(b.typeId(), QMetaType::LongLong);
    EXPECT_EQ(a.toLongLong(), b.toLongLong());
    return;
  }
  EXPECT_EQ(a.typeId(), b.typeId()) << a.typeName() << " vs " << b.typeName();
  EXPECT_EQ(a, b);
}

const QVariantList kEveryKind = {QVariant(),
                                 Null(),
                                 true,
                                 qint64(-5),
                                 qint64(1) << 40,
                                 2.5,
                                 QString("Nómina ñ"),
                                 QByteArray("\x00\x01\xff", 3),
                                 Date(46378.5),
                                 QVariantList{QString("AND"), QVariantList{Null(), qint64(3)}}};

TEST(Codec, CallRoundTripKeepsEveryValueKind) {
  Request request{"token-1", CallRequest{"EjecutarSQL", kEveryKind}};
  const Request back = DecodeRequest(EncodeRequest(request));
  EXPECT_EQ(back.token, "token-1");
  const auto& call = std::get<CallRequest>(back.body);
  EXPECT_EQ(call.method, "EjecutarSQL");
  ExpectSameValue(QVariant(call.args), QVariant(kEveryKind));
}

TEST(Codec, OpenAndApplyRoundTrip) {
  OpenRequest open{
      "DtsPEmpleado",
      "SELECT 1",
      {{"P_COD_EMPR", FieldType::SmallInt, qint64(2)}, {"P_COD_EMPL", FieldType::Float, 79.0}}};
  const auto o = std::get<OpenRequest>(DecodeRequest(EncodeRequest({"t", open})).body);
  EXPECT_EQ(o.provider, "DtsPEmpleado");
  ASSERT_EQ(o.params.size(), 2);
  EXPECT_EQ(o.params[1].name, "P_COD_EMPL");
  EXPECT_EQ(o.params[1].type, FieldType::Float);

  ApplyRequest apply{
      "DtspZaRadid",
      "NM_DESDO",
      {{"COD_EMPR", FieldType::SmallInt, true, true, true},
       {"ACT_HORA", FieldType::DateTime, true, false, false}},
      {{ChangeKind::Modify, {qint64(1), Date(1)}, {qint64(1), Date(2)}, {false, true}},
       {ChangeKind::Delete, {qint64(1), Null()}, {}, {}}}};
  const auto a = std::get<ApplyRequest>(DecodeRequest(EncodeRequest({"t", apply})).body);
  ASSERT_EQ(a.rows.size(), 2);
  EXPECT_EQ(a.rows[0].kind, ChangeKind::Modify);
  EXPECT_EQ(a.rows[0].changed, (QList<bool>{false, true}));
  EXPECT_TRUE(a.columns[0].inKey);
  EXPECT_FALSE(a.columns[1].inWhere);
  ExpectSameValue(a.rows[1].original[1], Null());
}

TEST(Codec, ResponsesRoundTrip) {
  Response open;
  open.body =
      OpenResponse{{{{"COD_EMPR", FieldType::SmallInt, 0}, {"NRO_CONT", FieldType::FixedChar, 12}},
                    {{qint64(1), QString("C-1")}, {qint64(2), Null()}}}};
  const auto data = std::get<OpenResponse>(DecodeResponse(EncodeResponse(open)).body).data;
  ASSERT_EQ(data.rows.size(), 2);
  EXPECT_EQ(data.columns[1].size, 12);
  ExpectSameValue(data.rows[1][1], Null());

  const Response failure = DecodeResponse(
      EncodeResponse(Response::Failure("EDatabaseError", "Proveedor desconocido: X")));
  EXPECT_FALSE(failure.ok);
  EXPECT_EQ(failure.errorClass, "EDatabaseError");
  EXPECT_EQ(failure.error, "Proveedor desconocido: X");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(failure.body));

  Response login;
  login.body = LoginResponse{0, {QString("SQLITE"), false}, "", "abc"};
  EXPECT_EQ(std::get<LoginResponse>(DecodeResponse(EncodeResponse(login)).body).token, "abc");
}

// The log reads what a message is about from its head alone; the head must agree with the
// whole message for every kind, and a cut head is refused like a damaged message.
TEST(Codec, HeadsTellWhatAMessageIsAbout) {
  ApplyRequest apply{"DtspZaRadid", "NM_DESDO", {}, {}};
  const QByteArray requests[] = {
      EncodeRequest({"t", LoginRequest{{QString("JPEREZ"), QString("secreto")}}}),
      EncodeRequest({"t", OpenRequest{"DtsPEmpresa", "", {}}}), EncodeRequest({"t", apply}),
      EncodeRequest({"t", CallRequest{"AsignaEmpresa", {qint64(1)}}})};
  const RequestHead heads[] = {PeekRequest(requests[0]), PeekRequest(requests[1]),
                               PeekRequest(requests[2]), PeekRequest(requests[3])};
  EXPECT_EQ(heads[0].kind, MessageKind::Login);
  EXPECT_TRUE(heads[0].name.isEmpty()) << "a login names nothing, least of all its values";
  EXPECT_EQ(heads[1].kind, MessageKind::Open);
  EXPECT_EQ(heads[1].name, "DtsPEmpresa");
  EXPECT_EQ(heads[2].kind, MessageKind::Apply);
  EXPECT_EQ(heads[2].table, "NM_DESDO");
  EXPECT_EQ(heads[3].name, "AsignaEmpresa");

  Response login;
  login.body = LoginResponse{1, {}, "Clave errada", ""};
  EXPECT_EQ(PeekResponse(EncodeResponse(login)).loginResult, 1);
  Response refused;
  refused.body = ApplyResponse{0, 4, "Registro no encontrado"};
  const ResponseHead applyHead = PeekResponse(EncodeResponse(refused));
  EXPECT_TRUE(applyHead.ok);
  EXPECT_EQ(applyHead.kind, MessageKind::Apply);
  EXPECT_EQ(applyHead.errorRow, 4);
  const ResponseHead failure =
      PeekResponse(EncodeResponse(Response::Failure("EDatabaseError", "Proveedor desconocido")));
  EXPECT_FALSE(failure.ok);
  EXPECT_EQ(failure.errorClass, "EDatabaseError");

  for (qsizetype cut = 0; cut < 4; ++cut)
    EXPECT_THROW(PeekRequest(requests[1].left(cut)), DecodeError) << "cut at " << cut;
  EXPECT_THROW(PeekResponse(requests[1]), DecodeError);  // a request is not a response
}

// The row-by-row writer is the server's path for large results: what it writes must be
// the very bytes of the ordinary encoding, at every size of the array heads.
TEST(Codec, OpenResponseWriterWritesTheOrdinaryBytes) {
  for (int rows : {0, 1, 23, 24, 300, 70000}) {
    const QList<Column> columns = {{"COD_EMPR", FieldType::SmallInt, 0},
                                   {"NRO_CONT", FieldType::FixedChar, 12}};
    Response expected;
    OpenResponse open{{columns, {}}};
    OpenResponseWriter writer;
    for (int i = 0; i < rows; ++i) {
      const QVariantList row = {qint64(i), i % 7 ? QVariant(QString::number(i)) : Null()};
      open.data.rows.append(row);
      writer.AddRow(row);
    }
    expected.body = open;
    EXPECT_EQ(writer.Finish(columns), EncodeResponse(expected)) << rows << " rows";
  }
  OpenResponseWriter uneven;
  uneven.AddRow({qint64(1)});
  EXPECT_THROW(uneven.AddRow({qint64(1), qint64(2)}), EncodeError);
  EXPECT_THROW(uneven.Finish({{"A", FieldType::Integer, 0}, {"B", FieldType::Integer, 0}}),
               EncodeError);
}

// Whatever arrives from a peer, decoding either gives a message or raises DecodeError:
// every cut of a valid message, stray bytes after it and another version are refused.
TEST(Codec, DamagedInputIsRefusedNeverTrusted) {
  const QByteArray good =
      EncodeRequest({"t", OpenRequest{"DtspZaRadid", "SELECT *", {{"P", FieldType::String, "x"}}}});
  for (qsizetype cut = 0; cut < good.size(); ++cut)
    EXPECT_THROW(DecodeRequest(good.left(cut)), DecodeError) << "cut at " << cut;
  EXPECT_THROW(DecodeRequest(good + '\0'), DecodeError);
  QByteArray other = good;
  other[1] = char(0x02);  // version 2
  EXPECT_THROW(DecodeRequest(other), DecodeError);
  EXPECT_THROW(DecodeResponse(good), DecodeError);  // a request is not a response
  // An array that claims more elements than there are bytes.
  EXPECT_THROW(DecodeRequest(QByteArray::fromHex("9b00000000ffffffff")), DecodeError);
  // Open responses whose row count disagrees with their values: rows without columns, and
  // a count whose product with the columns wraps around to the values there are.
  Response response;
  response.body = OpenResponse{};
  const QByteArray empty = EncodeResponse(response);  // ..., [], 0, []
  ASSERT_TRUE(empty.endsWith(QByteArray::fromHex("800080")));
  auto refusal = [](const QByteArray& bytes) {
    try {
      DecodeResponse(bytes);
      return std::string();
    } catch (const DecodeError& e) {
      return std::string(e.what());
    }
  };
  EXPECT_EQ(refusal(empty.chopped(3) + QByteArray::fromHex("801a7fffffff80")),
            "Mensaje mal formado: filas incompletas");
  OpenResponse four;
  four.data.columns = {{"A", FieldType::Integer, 0},
                       {"B", FieldType::Integer, 0},
                       {"C", FieldType::Integer, 0},
                       {"D", FieldType::Integer, 0}};
  four.data.rows = {{qint64(1), qint64(2), qint64(3), qint64(4)}};
  response.body = four;
  QByteArray wrapped = EncodeResponse(response);  // ..., 1, [1, 2, 3, 4]
  ASSERT_TRUE(wrapped.endsWith(QByteArray::fromHex("018401020304")));
  // 2^62 + 1 rows of four columns "are" four values once the product wraps.
  wrapped = wrapped.chopped(6) + QByteArray::fromHex(
                                     "1b4000000000000001"
                                     "8401020304");
  EXPECT_EQ(refusal(wrapped), "Mensaje mal formado: filas incompletas");
}

// A request carries at most kMaxRequestItems values, parameters, columns and rows in all,
// since each becomes an object of dozens of bytes however short its bytes on the wire (a
// null is one): the limit is met exactly, and one more is refused.
TEST(Codec, RequestsCarryABoundedNumberOfItems) {
  const qint64 max = kMaxRequestItems;
  // A call's arguments: the list is one value, each null another.
  const auto nulls = [](qint64 count) {
    const QByteArray length = QByteArray::number(count, 16).rightJustified(8, '0');
    return EncodeRequest({"t", CallRequest{"X", {}}}).chopped(1) + QByteArray::fromHex("9a") +
           QByteArray::fromHex(length) + QByteArray(count, char(0xf6));
  };
  EXPECT_EQ(std::get<CallRequest>(DecodeRequest(nulls(max - 1)).body).args.size(), max - 1);
  // An apply's rows without values: each row is an item and its two lists two more.
  ApplyRequest apply{"P", "T", {}, {}};
  apply.rows.fill(DeltaRow{ChangeKind::Delete, {}, {}, {}}, max / 3 + 1);
  for (const QByteArray& bytes : {nulls(max), EncodeRequest({"t", apply})}) {
    try {
      DecodeRequest(bytes);
      ADD_FAILURE() << "decoded";
    } catch (const DecodeError& e) {
      EXPECT_EQ(e.message().toStdString(),
                "la solicitud lleva más de 1048576 valores; envíe los cambios en partes más "
                "pequeñas");
    }
  }
}

TEST(Codec, ValuesOutsideTheWireKindsAreRefused) {
  EXPECT_FALSE(IsWireValue(QPoint(1, 2)));
  EXPECT_TRUE(IsWireValue(Date(3)));
  EXPECT_THROW(EncodeRequest({"t", CallRequest{"X", {QPoint(1, 2)}}}), EncodeError);
}

// A call whose only argument is the CBOR item `item` (hex), as a peer could send it.
QByteArray CallWith(const char* item) {
  // [1, 4, "t", "X", [item]]
  return QByteArray::fromHex("85010461746158") + QByteArray::fromHex("81") +
         QByteArray::fromHex(item);
}

struct WireItemCase {
  const char* name;
  const char* item;  // hex of one CBOR item
  bool accepted;
};

void PrintTo(const WireItemCase& c, std::ostream* os) { *os << c.name; }

class WireItems : public ::testing::TestWithParam<WireItemCase> {};

// Integers are signed 64-bit and dates lie between the years 1 and 9999: anything outside is
// refused, never wrapped into another value.
TEST_P(WireItems, OutOfRangeIntegersAndDatesAreRefused) {
  const WireItemCase& t = GetParam();
  if (t.accepted) {
    EXPECT_NO_THROW(DecodeRequest(CallWith(t.item)));
  } else {
    EXPECT_THROW(DecodeRequest(CallWith(t.item)), DecodeError);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WireItems,
    ::testing::Values(
        WireItemCase{"LargestSigned", "1b7fffffffffffffff", true},
        WireItemCase{"TwoToThe63", "1b8000000000000000", false},
        WireItemCase{"LargestUnsigned", "1bffffffffffffffff", false},
        WireItemCase{"SmallestSigned", "3b7fffffffffffffff", true},
        WireItemCase{"BelowSmallestSigned", "3b8000000000000000", false},
        WireItemCase{"BelowEverything", "3bffffffffffffffff", false},
        WireItemCase{"FirstDate", "d99859fbc1252ab200000000", true},            // -693593
        WireItemCase{"DayBeforeFirstDate", "d99859fbc1252ab400000000", false},  // -693594
        WireItemCase{"HalfPrecisionDate", "d99859f93c00", true},                // 1.0
        WireItemCase{"LastDate", "d99859fb41469240ffffac1d", true},             // 2958465.99999
        WireItemCase{"YearTenThousand", "d99859fb4146924100000000", false},     // 2958466
        WireItemCase{"NaNDate", "d99859fb7ff8000000000000", false},
        WireItemCase{"InfiniteDate", "d99859fb7ff0000000000000", false},
        WireItemCase{"HugeDate", "d99859fb7fe1ccf385ebc8a0", false}),  // 1e308
    [](const auto& info) { return std::string(info.param.name); });

TEST(Codec, OutOfRangeValuesAreNotWritten) {
  EXPECT_THROW(EncodeRequest({"t", CallRequest{"X", {QVariant(quint64(1) << 63)}}}), EncodeError);
  EXPECT_NO_THROW(EncodeRequest({"t", CallRequest{"X", {QVariant(quint64(1) << 62)}}}));
  for (double days : {std::nan(""), 1e308, -693594.0, 2958466.0})
    EXPECT_THROW(EncodeRequest({"t", CallRequest{"X", {Date(days)}}}), EncodeError) << days;
  // The value-by-value reader of results refuses them too.
  OpenResponse open;
  open.data.columns = {{"F", FieldType::DateTime, 0}};
  open.data.rows = {{Date(1.0)}};
  Response response;
  response.body = open;
  QByteArray bytes = EncodeResponse(response);
  const qsizetype at = bytes.indexOf(QByteArray::fromHex("fb3ff0000000000000"));  // 1.0
  ASSERT_GE(at, 0);
  bytes.replace(at, 9, QByteArray::fromHex("fb7ff8000000000000"));  // NaN
  EXPECT_THROW(DecodeResponse(bytes), DecodeError);
}

// A server reads the kind and token from the first bytes of a body, before the rest
// arrives; every shorter prefix says "not yet", and a foreign start is refused at once.
TEST(Codec, RequestStartIsReadFromTheFirstBytes) {
  const QByteArray bytes =
      EncodeRequest({"tok-123", OpenRequest{"DtsPTemporal", QString(5000, u'x'), {}}});
  const qsizetype headSize = 1 + 1 + 1 + 1 + 7;  // array, version, kind, text head, token
  for (qsizetype cut = 0; cut < headSize; ++cut)
    EXPECT_FALSE(PeekRequestStart(QByteArrayView(bytes).first(cut))) << cut;
  for (qsizetype cut : {headSize, qsizetype(100), bytes.size()}) {
    const std::optional<RequestStart> start = PeekRequestStart(QByteArrayView(bytes).first(cut));
    ASSERT_TRUE(start) << cut;
    EXPECT_EQ(start->kind, MessageKind::Open);
    EXPECT_EQ(start->token, "tok-123");
  }
  EXPECT_THROW(PeekRequestStart("GET / HTTP/1.1"), DecodeError);
  EXPECT_THROW(PeekRequestStart(QByteArray::fromHex("8302")), DecodeError);  // version 2
  // A token of a million bytes is refused from its head, not awaited.
  EXPECT_THROW(PeekRequestStart(QByteArray::fromHex("8301027a000f4240")), DecodeError);
}

}  // namespace
