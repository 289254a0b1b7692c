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

// The packet as XML (UTF-8).
QByteArray WriteXmlDataPacket(const DataPacket& packet);
// Reads an XML packet; DataPacketError when it is not one.
DataPacket ReadXmlDataPacket(const QByteArray& xml);

}  // namespace data
