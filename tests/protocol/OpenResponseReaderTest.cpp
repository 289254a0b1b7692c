/*
 * Checks ReadOpenResponse, which hands an open response to a ValueSink cell by cell, against
 * DecodeResponse, which builds the whole message. The same bytes go through both: TextSink writes
 * the streamed cells as text, AsText does so for the decoded ones, and the two lists must match.
 * The remaining tests cover a failure response, cut or extended input and a false array length.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"
#include "protocol/Codec.h"
#include "protocol/OpenResponseReader.h"

namespace {

using namespace protocol;

// Writes what it is fed, as text, so a test can compare it with the codec's own reading.
struct TextSink : ValueSink {
  QList<protocol::Column> columns;
  QStringList rows;
  // Cells of the row in progress; BeginRow empties it and EndRow moves it into rows as one string.
  QStringList row;
  void Begin(const QList<protocol::Column>& c, qint64) override { columns = c; }
  void BeginRow() override { row.clear(); }
  void Null(int) override { row << "null"; }
  void Int(int, qint64 v) override { row << "i" + QString::number(v); }
  // Seventeen significant digits tell any two different doubles apart, so a rounding difference
  // between the readers would show.
  void Double(int, double v) override { row << "d" + QString::number(v, 'g', 17); }
  void Bool(int, bool v) override { row << (v ? "true" : "false"); }
  void DateTime(int, double v) override { row << "t" + QString::number(v, 'g', 17); }
  void Text(int, const char* s, qsizetype n) override { row << "s" + QString::fromUtf8(s, n); }
  void Bytes(int, QByteArrayView v) override {
    row << "b" + QString::fromLatin1(v.toByteArray().toHex());
  }
  // The first row of Encoded becomes "i-3|sPeña Ñandú ✓|t46378.25|b00ff"; the leading letter keeps
  // the kinds apart, so the integer 1 and the text "1" differ.
  void EndRow() override { rows << row.join(u'|'); }
  void End() override {}
};

// Must use the same prefixes and number format as TextSink. Unassigned and Null both give "null",
// so this comparison does not tell them apart.
QString AsText(const QVariant& v) {
  if (!v.isValid() || rtl::VarIsNull(v)) return "null";
  // Tested outside the switch because the id of a registered type is not a constant usable as a
  // case label.
  if (v.typeId() == qMetaTypeId<rtl::TDateTime>())
    return "t" + QString::number(v.value<rtl::TDateTime>().Days(), 'g', 17);
  switch (v.typeId()) {
    case QMetaType::Bool:
      return v.toBool() ? "true" : "false";
    case QMetaType::LongLong:
    case QMetaType::Int:
      return "i" + QString::number(v.toLongLong());
    case QMetaType::Double:
      return "d" + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QByteArray:
      return "b" + QString::fromLatin1(v.toByteArray().toHex());
    default:
      return "s" + v.toString();
  }
}

QByteArray Encoded() {
  protocol::OpenResponse open;
  open.data.columns = {{"COD_EMPR", protocol::FieldType::SmallInt, 0},
                       {"NOM_EMPL", protocol::FieldType::String, 40},
                       {"ACT_HORA", protocol::FieldType::DateTime, 0},
                       {"FOTO", protocol::FieldType::Graphic, 0}};
  // The last row holds kinds that differ from its columns, such as a plain double under the
  // DateTime one, so a reader going by column type would be caught. The text of 300 characters
  // needs a two-byte length.
  open.data.rows = {
      {qint64(-3), QString("Peña Ñandú ✓"), QVariant::fromValue(rtl::TDateTime(46378.25)),
       QByteArray("\x00\xff", 2)},
      {qint64(1) << 40, QString(), QVariant::fromValue(nullptr), QVariant()},
      {qint64(0), QString(300, u'x'), QVariant::fromValue(rtl::TDateTime(-1.5)), QByteArray()},
      {true, 2.5, 1e300, QString("")}};
  protocol::Response r;
  r.body = open;
  return protocol::EncodeResponse(r);
}

TEST(ResponseStream, ReadsWhatTheCodecReads) {
  const QByteArray bytes = Encoded();
  const protocol::Response viaCodec = protocol::DecodeResponse(bytes);
  QStringList expected;
  for (const QVariantList& row : std::get<protocol::OpenResponse>(viaCodec.body).data.rows) {
    QStringList cells;
    for (const QVariant& v : row) cells << AsText(v);
    expected << cells.join(u'|');
  }
  TextSink sink;
  const ResponseStatus status = ReadOpenResponse(bytes, sink);
  EXPECT_TRUE(status.ok);
  EXPECT_EQ(sink.columns, std::get<protocol::OpenResponse>(viaCodec.body).data.columns);
  EXPECT_EQ(sink.rows, expected);
}

TEST(ResponseStream, AFailureResponseFeedsNothing) {
  TextSink sink;
  // A failure sent by the peer is a valid message, so it comes back in the status instead of as an
  // exception.
  const ResponseStatus status = ReadOpenResponse(
      protocol::EncodeResponse(protocol::Response::Failure("EDatabaseError", "no such table")),
      sink);
  EXPECT_FALSE(status.ok);
  EXPECT_EQ(status.error, "no such table");
  EXPECT_TRUE(sink.rows.isEmpty());
}

TEST(ResponseStream, EveryTruncationAndTrailingByteIsRefused) {
  const QByteArray bytes = Encoded();
  // Starts at the empty input and stops one byte short of the whole message.
  for (qsizetype n = 0; n < bytes.size(); ++n) {
    SCOPED_TRACE(n);
    TextSink sink;
    EXPECT_THROW(ReadOpenResponse(bytes.left(n), sink), protocol::DecodeError);
  }
  TextSink sink;
  EXPECT_THROW(ReadOpenResponse(bytes + '\0', sink), protocol::DecodeError);
}

TEST(ResponseStream, ALyingLengthIsRefusedBeforeAnyAllocation) {
  // [1, true, "", "", 2, [], 1000000000, an array said to hold 2^32 - 1 values]
  TextSink sink;
  // The bytes end right after the array's count, so not one of the claimed values is present.
  EXPECT_THROW(ReadOpenResponse(QByteArray::fromHex("8801f5606002801a3b9aca009affffffff"), sink),
               protocol::DecodeError);
}

}  // namespace
