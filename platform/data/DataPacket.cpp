#include "platform/data/DataPacket.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <cmath>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"

namespace data {

DataPacketError::DataPacketError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

struct TypeName {
  TFieldType type;
  const char* fieldtype;
  const char* subtype;
};

// The packet's names of the types, first match wins when writing.
const TypeName kTypes[] = {
    {ftFixedChar, "string", "FixedChar"},
    {ftString, "string", nullptr},
    {ftWideString, "string.uni", nullptr},
    {ftShortint, "i1", nullptr},
    {ftSmallint, "i2", nullptr},
    {ftInteger, "i4", nullptr},
    {ftLargeint, "i8", nullptr},
    {ftByte, "ui1", nullptr},
    {ftWord, "ui2", nullptr},
    {ftLongWord, "ui4", nullptr},
    {ftCurrency, "r8", "Money"},
    {ftFloat, "r8", nullptr},
    {ftSingle, "r4", nullptr},
    {ftBoolean, "boolean", nullptr},
    {ftDate, "date", nullptr},
    {ftTime, "time", nullptr},
    {ftDateTime, "dateTime", nullptr},
    {ftMemo, "bin.hex", "Text"},
    {ftGraphic, "bin.hex", "Graphics"},
    {ftBlob, "bin.hex", "Binary"},
    {ftBlob, "bin.hex", nullptr},
    {ftFloat, "fixed", nullptr},
};

QString DatePart(int y, int m, int d) {
  return QStringLiteral("%1%2%3")
      .arg(y, 4, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(d, 2, 10, QLatin1Char('0'));
}

QString TimePart(int h, int n, int s, int z) {
  return QStringLiteral("%1:%2:%3%4")
      .arg(h, 2, 10, QLatin1Char('0'))
      .arg(n, 2, 10, QLatin1Char('0'))
      .arg(s, 2, 10, QLatin1Char('0'))
      .arg(z, 3, 10, QLatin1Char('0'));
}

QString ValueText(TFieldType type, const QVariant& v) {
  switch (type) {
    case ftBoolean:
      return v.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case ftFloat:
    case ftCurrency:
    case ftSingle:
      return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    case ftDate:
    case ftTime:
    case ftDateTime: {
      int y, m, d, h, n, s, z;
      rtl::DecodeDateTime(v.value<rtl::TDateTime>(), y, m, d, h, n, s, z);
      if (type == ftDate) return DatePart(y, m, d);
      if (type == ftTime) return TimePart(h, n, s, z);
      return DatePart(y, m, d) + u'T' + TimePart(h, n, s, z);
    }
    case ftMemo:
      return QString::fromLatin1(v.toString().toUtf8().toBase64());
    case ftBlob:
    case ftGraphic:
      return QString::fromLatin1(v.toByteArray().toBase64());
    default:
      return rtl::VarToStr(v);
  }
}

[[noreturn]] void Bad(const QString& what) { throw DataPacketError(what); }

bool ReadDate(QStringView s, int& y, int& m, int& d) {
  if (s.size() != 8) return false;
  bool a, b, c;
  y = s.mid(0, 4).toInt(&a), m = s.mid(4, 2).toInt(&b), d = s.mid(6, 2).toInt(&c);
  return a && b && c;
}

bool ReadTime(QStringView s, int& h, int& n, int& sec, int& z) {
  // hh:nn:ss followed by up to three millisecond digits
  if (s.size() < 8 || s[2] != u':' || s[5] != u':') return false;
  bool a, b, c, e = true;
  h = s.mid(0, 2).toInt(&a), n = s.mid(3, 2).toInt(&b), sec = s.mid(6, 2).toInt(&c);
  z = s.size() > 8 ? s.mid(8).toInt(&e) : 0;
  return a && b && c && e;
}

QVariant ParseValue(TFieldType type, const QString& text, const QString& field) {
  auto fail = [&]() -> QVariant {
    Bad(QStringLiteral("valor '%1' no válido para el campo %2").arg(text, field));
  };
  bool ok = true;
  switch (type) {
    case ftBoolean: {
      if (text.compare(u"TRUE", Qt::CaseInsensitive) == 0) return true;
      if (text.compare(u"FALSE", Qt::CaseInsensitive) == 0) return false;
      return fail();
    }
    case ftShortint:
    case ftSmallint:
    case ftInteger:
    case ftByte:
    case ftWord: {
      const int v = text.toInt(&ok);
      return ok ? QVariant(v) : fail();
    }
    case ftLargeint:
    case ftLongWord: {
      const qint64 v = text.toLongLong(&ok);
      return ok ? QVariant(v) : fail();
    }
    case ftFloat:
    case ftCurrency:
    case ftSingle: {
      const double v = text.toDouble(&ok);
      return ok ? QVariant(v) : fail();
    }
    case ftDate:
    case ftTime:
    case ftDateTime: {
      int y = 1899, m = 12, d = 30, h = 0, n = 0, s = 0, z = 0;
      const qsizetype t = text.indexOf(u'T');
      bool good;
      if (type == ftDate)
        good = ReadDate(text, y, m, d);
      else if (type == ftTime)
        good = ReadTime(text, h, n, s, z);
      else
        good = t >= 0 ? ReadDate(QStringView(text).left(t), y, m, d) &&
                            ReadTime(QStringView(text).mid(t + 1), h, n, s, z)
                      : ReadDate(text, y, m, d);
      rtl::TDateTime date, time;
      if (!good || !rtl::TryEncodeDate(y, m, d, date) || !rtl::TryEncodeTime(h, n, s, z, time))
        return fail();
      const double days = date.Days();
      return QVariant::fromValue(
          rtl::TDateTime(days < 0 ? days - time.Days() : days + time.Days()));
    }
    case ftMemo:
      return QString::fromUtf8(QByteArray::fromBase64(text.toLatin1()));
    case ftBlob:
    case ftGraphic:
      return QByteArray::fromBase64(text.toLatin1());
    default:
      return text;
  }
}

}  // namespace

QByteArray WriteXmlDataPacket(const DataPacket& packet) {
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.writeStartDocument(QStringLiteral("1.0"), true);
  w.writeStartElement(QStringLiteral("DATAPACKET"));
  w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  w.writeStartElement(QStringLiteral("METADATA"));
  w.writeStartElement(QStringLiteral("FIELDS"));
  for (const TFieldDef& d : packet.fields) {
    w.writeEmptyElement(QStringLiteral("FIELD"));
    w.writeAttribute(QStringLiteral("attrname"), d.Name);
    const TypeName* name = nullptr;
    for (const TypeName& t : kTypes)
      if (t.type == d.DataType) {
        name = &t;
        break;
      }
    if (!name) name = &kTypes[1];
    w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(name->fieldtype));
    if (d.DataType == ftString || d.DataType == ftFixedChar)
      w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.Size));
    if (d.DataType == ftWideString)
      w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.Size * 2));
    if (name->subtype) w.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(name->subtype));
    if (d.Required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    if (d.ReadOnly) w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
  }
  w.writeEndElement();  // FIELDS
  // The change log: row number, the row it replaces (0 for none) and the change, in order.
  QStringList log;
  int rowNumber = 0;
  for (const DataPacketRow& r : packet.rows) {
    switch (r.status) {
      case usUnmodified:
        ++rowNumber;
        break;
      case usInserted:
        log << QString::number(++rowNumber) << u"0"_qs << u"4"_qs;
        break;
      case usDeleted:
        log << QString::number(++rowNumber) << u"0"_qs << u"2"_qs;
        break;
      case usModified:
        rowNumber += 2;
        log << QString::number(rowNumber) << QString::number(rowNumber - 1) << u"8"_qs;
        break;
    }
  }
  w.writeEmptyElement(QStringLiteral("PARAMS"));
  if (!log.isEmpty()) w.writeAttribute(QStringLiteral("CHANGE_LOG"), log.join(u' '));
  w.writeEndElement();  // METADATA
  w.writeStartElement(QStringLiteral("ROWDATA"));
  auto writeRow = [&](const QVariantList& values, int rowState) {
    w.writeEmptyElement(QStringLiteral("ROW"));
    if (rowState) w.writeAttribute(QStringLiteral("RowState"), QString::number(rowState));
    for (qsizetype i = 0; i < values.size() && i < packet.fields.Count(); ++i) {
      if (rtl::VarIsEmptyOrNull(values[i])) continue;
      w.writeAttribute(packet.fields[int(i)].Name,
                       ValueText(packet.fields[int(i)].DataType, values[i]));
    }
  };
  for (const DataPacketRow& r : packet.rows) {
    switch (r.status) {
      case usUnmodified:
        writeRow(r.values, 0);
        break;
      case usInserted:
        writeRow(r.values, 4);
        break;
      case usDeleted:
        writeRow(r.values, 2);
        break;
      case usModified:
        writeRow(r.original, 1);
        writeRow(r.values, 8);
        break;
    }
  }
  w.writeEndElement();  // ROWDATA
  w.writeEndElement();  // DATAPACKET
  w.writeEndDocument();
  return out;
}

DataPacket ReadXmlDataPacket(const QByteArray& xml) {
  DataPacket packet;
  QXmlStreamReader r(xml);
  if (!r.readNextStartElement() || r.name() != u"DATAPACKET")
    Bad(QStringLiteral("falta el elemento DATAPACKET"));
  bool sawFields = false;
  QVariantList pendingOriginal;
  bool havePending = false;
  auto flushPending = [&] {
    // An original without its new values: the row is unchanged.
    if (havePending) packet.rows.append(DataPacketRow{usUnmodified, pendingOriginal, {}});
    havePending = false;
  };
  while (r.readNextStartElement()) {
    if (r.name() == u"METADATA") {
      while (r.readNextStartElement()) {
        if (r.name() == u"FIELDS") {
          sawFields = true;
          while (r.readNextStartElement()) {
            if (r.name() != u"FIELD") {
              r.skipCurrentElement();
              continue;
            }
            const auto a = r.attributes();
            const QString name = a.value(QLatin1String("attrname")).toString();
            const QString type = a.value(QLatin1String("fieldtype")).toString();
            const QString sub = a.value(QLatin1String("SUBTYPE")).toString();
            if (name.isEmpty()) Bad(QStringLiteral("campo sin nombre"));
            TFieldType ft = ftUnknown;
            for (const TypeName& t : kTypes)
              if (type == QLatin1String(t.fieldtype) &&
                  (t.subtype ? sub == QLatin1String(t.subtype) : true)) {
                ft = t.type;
                break;
              }
            if (ft == ftUnknown)
              Bad(QStringLiteral("tipo '%1' desconocido en el campo %2").arg(type, name));
            int width = a.value(QLatin1String("WIDTH")).toInt();
            if (ft == ftWideString) width /= 2;
            TFieldDef& d = packet.fields.Add(name, ft, IsTextType(ft) && ft != ftMemo ? width : 0,
                                             a.value(QLatin1String("required")) == u"true");
            d.ReadOnly = a.value(QLatin1String("readonly")) == u"true";
            r.skipCurrentElement();
          }
        } else {
          r.skipCurrentElement();
        }
      }
    } else if (r.name() == u"ROWDATA") {
      if (!sawFields) Bad(QStringLiteral("filas sin definición de campos"));
      while (r.readNextStartElement()) {
        if (r.name() != u"ROW") {
          r.skipCurrentElement();
          continue;
        }
        const auto a = r.attributes();
        QVariantList values;
        for (const TFieldDef& d : packet.fields) {
          if (!a.hasAttribute(d.Name)) {
            values.append(rtl::Null());
            continue;
          }
          values.append(ParseValue(d.DataType, a.value(d.Name).toString(), d.Name));
        }
        const int state = a.hasAttribute(QLatin1String("RowState"))
                              ? a.value(QLatin1String("RowState")).toInt()
                              : 0;
        if (state & 2) {
          flushPending();
          packet.rows.append(DataPacketRow{usDeleted, values, {}});
        } else if (state & 4) {
          flushPending();
          packet.rows.append(DataPacketRow{usInserted, values, {}});
        } else if (state & 8) {
          if (havePending)
            packet.rows.append(DataPacketRow{usModified, values, pendingOriginal});
          else
            packet.rows.append(DataPacketRow{usModified, values, values});
          havePending = false;
        } else if (state & 1) {
          flushPending();
          pendingOriginal = values;
          havePending = true;
        } else {
          flushPending();
          packet.rows.append(DataPacketRow{usUnmodified, values, {}});
        }
        r.skipCurrentElement();
      }
      flushPending();
    } else {
      r.skipCurrentElement();
    }
  }
  if (r.hasError()) Bad(r.errorString());
  if (!sawFields) Bad(QStringLiteral("falta la definición de campos (METADATA)"));
  return packet;
}

}  // namespace data
