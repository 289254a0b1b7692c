#pragma once
// A dataset's content as a data packet: field definitions, rows and their pending changes,
// and the client dataset's XML form of it:
//   <DATAPACKET Version="2.0"><METADATA><FIELDS><FIELD attrname="..." fieldtype="i2" .../>
//   </FIELDS><PARAMS CHANGE_LOG="..."/></METADATA><ROWDATA><ROW COD_EMPR="1" .../></ROWDATA>
// Field types: string (WIDTH; SUBTYPE="FixedChar" for fixed texts), string.uni, i1 i2 i4 i8,
// ui1 ui2 ui4, r8 (SUBTYPE="Money" for currency), boolean, date, time, dateTime, bin.hex with
// SUBTYPE Text, Binary or Graphics. Dates are written yyyymmdd, times hh:nn:ssmss (the
// milliseconds as three digits after the seconds), date-times yyyymmddThh:nn:ssmss; blobs
// in base64. A null value is an absent attribute. Changed rows carry RowState: 4 inserted,
// 2 deleted (its values as read), and a modified row is its original (RowState 1) followed
// by its new values (RowState 8).
//
// A row's values are attributes named by each FIELD's attrname. A field name that is not a
// plain XML name (ASCII letters, digits and '_', not starting with a digit or "xml", not
// RowState) gets an attrname made from it ('_' for the other characters, numbered when taken)
// and its FIELD carries the name itself in fieldname; the reader takes fieldname when present.
// The reader refuses a packet with two fields of one name (letter case ignored) or one
// attrname, more than 4096 fields, a WIDTH that is not a count, a second field list, or more
// rows of absent values than its size accounts for (rows times fields past 2^20 and past 8
// per byte of the packet): any bytes give a packet or a DataPacketError.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariantList>
#include <stdexcept>

#include "platform/data/FieldDefs.h"

namespace data {

enum TUpdateStatus { usUnmodified, usModified, usInserted, usDeleted };

struct DataPacketRow {
  TUpdateStatus status = usUnmodified;
  // Current values by field (for a deleted row: its values as read).
  QVariantList values;
  // For a modified row: its values as read.
  QVariantList original;
};

struct DataPacket {
  TFieldDefs fields;
  QList<DataPacketRow> rows;
};

// Bytes that are not a data packet; the message says why.
class DataPacketError : public std::runtime_error {
 public:
  explicit DataPacketError(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

// The packet as XML (UTF-8); DataPacketError when a name or a value holds a character XML
// cannot carry (a control character other than tab, line feed and carriage return).
QByteArray WriteXmlDataPacket(const DataPacket& packet);
// Reads an XML packet; DataPacketError when it is not one.
DataPacket ReadXmlDataPacket(const QByteArray& xml);

}  // namespace data
