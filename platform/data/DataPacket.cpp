/*
 * Translates a DataPacket (field definitions plus rows with their change status) to XML and back.
 * Writing gives each field a legal attribute name, describes the fields, logs the changes and then
 * writes one ROW element per row, or two for a modified one. Reading rebuilds the fields first,
 * because their types decide how the row attributes are parsed, and takes each row's status from
 * its RowState attribute; the CHANGE_LOG text is not read back. Both directions share the type
 * table, and content they refuse ends in a DataPacketError.
 */
#include "platform/data/DataPacket.h"

#include <QHash>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>
#include <cmath>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/Variants.h"

namespace data {

DataPacketError::DataPacketError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

// One pairing of a field type with its XML names. A null subtype writes no SUBTYPE and, on
// reading, accepts whatever subtype is present, so entries with a subtype must stand before the
// general one of the same fieldtype: "r8" with "Money" is ftCurrency, any other "r8" is ftFloat.
// The closing "fixed" entry serves reading only, since ftFloat already matches "r8" when writing.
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

// Pads to the eight digits that ReadDate insists on: 5 March 2024 becomes 20240305.
QString DatePart(int y, int m, int d) {
  return QStringLiteral("%1%2%3")
      .arg(y, 4, 10, QLatin1Char('0'))
      .arg(m, 2, 10, QLatin1Char('0'))
      .arg(d, 2, 10, QLatin1Char('0'));
}

// The milliseconds follow the seconds with no separator: 9:05:07 and 40 ms becomes 09:05:07040,
// which ReadTime splits by position.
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
      // Uses the fewest digits that read back as the same double, so 0.1 stays "0.1" and no
      // precision is lost.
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
      // Base64 over the UTF-8 bytes lets a memo hold control characters that XML refuses; "ñ"
      // (bytes C3 B1) becomes "w7E=".
      return QString::fromLatin1(v.toString().toUtf8().toBase64());
    case ftBlob:
    case ftGraphic:
      return QString::fromLatin1(v.toByteArray().toBase64());
    default:
      return rtl::VarToStr(v);
  }
}

// Being noreturn, it can end a branch that would otherwise need a value. TClientDataSet catches
// the exception and rethrows it with the dataset's name.
[[noreturn]] void Bad(const QString& what) { throw DataPacketError(what); }

// The row attribute that carries the change kind; no field may take it.
const QLatin1String kRowState("RowState");

// True when XML 1.0 can carry `s` in an attribute (as it stands or as a character reference):
// no control character but tab, line feed and carriage return, no lone surrogate, no U+FFFE or
// U+FFFF.
bool XmlCanCarry(QStringView s) {
  for (qsizetype i = 0; i < s.size(); ++i) {
    const char16_t c = s[i].unicode();
    if ((c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') || c == 0xFFFE || c == 0xFFFF)
      return false;
    // A valid pair is consumed whole below, so a low surrogate met here has no high one before it.
    if (QChar::isLowSurrogate(c)) return false;
    if (QChar::isHighSurrogate(c)) {
      if (i + 1 == s.size() || !QChar::isLowSurrogate(s[i + 1].unicode())) return false;
      // Steps over the low half of the pair: U+1F600 is stored as D83D DE00 and counts as one
      // character.
      ++i;
    }
  }
  return true;
}

bool AsciiLetter(QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool AsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// An attribute name every XML reader takes: an ASCII letter or '_', then letters, digits and
// '_', not starting with "xml" (reserved) and not the row's change attribute.
bool PlainAttributeName(QStringView name) {
  if (name.isEmpty() || !(AsciiLetter(name[0]) || name[0] == u'_')) return false;
  if (name.startsWith(u"xml", Qt::CaseInsensitive) || name == kRowState) return false;
  return std::all_of(name.begin(), name.end(),
                     [](QChar c) { return AsciiLetter(c) || AsciiDigit(c) || c == u'_'; });
}

// The attributes the fields' values take in a row: a plain name stands for itself; any other
// name is written with '_' for each character outside the plain set (after a leading '_'
// where it cannot start one), numbered "_2", "_3"... when that is taken. The FIELD of such a
// name also carries the name itself in "fieldname".
QStringList AttributeNames(const TFieldDefs& fields) {
  // Names are settled in field order, so the same fields give the same attributes each time. "Año"
  // becomes "A_o", and a later field really called "A_o" becomes "A_o_2".
  QStringList names;
  // Starting with RowState in the set keeps a field's value from being mistaken for the row's
  // change mark.
  QSet<QString> taken{QString(kRowState)};
  for (const TFieldDef& d : fields) {
    QString attr = d.Name;
    if (!PlainAttributeName(attr)) {
      for (QChar& c : attr)
        if (!AsciiLetter(c) && !AsciiDigit(c)) c = u'_';
      // Still not plain after the replacement means a bad start or a reserved name: "1x" becomes
      // "_1x", "xmlId" becomes "_xmlId" and "RowState" becomes "_RowState".
      if (!PlainAttributeName(attr)) attr.prepend(u'_');
    }
    const QString base = attr;
    // The number is added to base, not to the last attempt, giving "A_o_2" and then "A_o_3" rather
    // than "A_o_2_3".
    for (int n = 2; taken.contains(attr); ++n) attr = base + u'_' + QString::number(n);
    taken.insert(attr);
    names.append(attr);
  }
  return names;
}

// A packet larger than this in fields is refused: no database returns more columns.
constexpr int kMaxFields = 4096;
// Rows times fields may reach this many cells whatever the packet's size...
constexpr qint64 kFreeCells = qint64{1} << 20;
// ...and beyond it this many per byte of packet: an absent value is a null that costs no byte
// of the packet but a cell of the dataset, so rows of absent values are bounded by the size.
constexpr qint64 kCellsPerByte = 8;

bool ReadDate(QStringView s, int& y, int& m, int& d) {
  // The fixed length matters because the parts are cut by position. Whether the month and day
  // exist is left to TryEncodeDate in ParseValue.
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
  // The tail is a whole number of milliseconds, not a decimal fraction: "09:05:075" means 5 ms and
  // "09:05:07040" means 40 ms.
  z = s.size() > 8 ? s.mid(8).toInt(&e) : 0;
  return a && b && c && e;
}

// Inverse of ValueText for a value that is present; absent attributes never reach it and stay
// null. Text that does not fit a boolean, numeric or date type raises an error naming the field.
QVariant ParseValue(TFieldType type, const QString& text, const QString& field) {
  // Bad throws, so the declared QVariant result exists only to let fail() stand in the conditional
  // expressions below.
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
      // ftLongWord takes the 64-bit route because its upper half, up to 4294967295, does not fit
      // an int.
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
      // The defaults are day zero of TDateTime at midnight, so a time alone gets no date part
      // (06:00:00 gives 0.25) and a date alone gets no time part.
      int y = 1899, m = 12, d = 30, h = 0, n = 0, s = 0, z = 0;
      // A ftDateTime text without a T is accepted as a date at midnight.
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
      // Well-formed digits can still name no real moment, such as month 13 in 20241301; the
      // encoders refuse those.
      if (!good || !rtl::TryEncodeDate(y, m, d, date) || !rtl::TryEncodeTime(h, n, s, z, time))
        return fail();
      // In a TDateTime the fraction counts away from zero, also before day zero: day -2 at 06:00
      // is -2.25, not -1.75.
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

// Works in two passes over the rows: the first numbers them for the change log, which stands in
// the metadata, and the second writes them. An exception along the way discards the partial
// output.
QByteArray WriteXmlDataPacket(const DataPacket& packet) {
  const QStringList attrs = AttributeNames(packet.fields);
  QByteArray out;
  QXmlStreamWriter w(&out);
  w.writeStartDocument(QStringLiteral("1.0"), true);
  w.writeStartElement(QStringLiteral("DATAPACKET"));
  w.writeAttribute(QStringLiteral("Version"), QStringLiteral("2.0"));
  w.writeStartElement(QStringLiteral("METADATA"));
  w.writeStartElement(QStringLiteral("FIELDS"));
  for (int i = 0; i < packet.fields.Count(); ++i) {
    const TFieldDef& d = packet.fields[i];
    // The name goes into an attribute, so it must be checked first; the message gives the field's
    // position, counted from 1, instead of the name.
    if (!XmlCanCarry(d.Name))
      Bad(QStringLiteral("el nombre del campo %1 tiene caracteres que XML no admite").arg(i + 1));
    w.writeEmptyElement(QStringLiteral("FIELD"));
    // Written only when the attribute name had to differ; the reader falls back to attrname when
    // fieldname is absent.
    if (attrs[i] != d.Name) w.writeAttribute(QStringLiteral("fieldname"), d.Name);
    w.writeAttribute(QStringLiteral("attrname"), attrs[i]);
    const TypeName* name = nullptr;
    for (const TypeName& t : kTypes)
      if (t.type == d.DataType) {
        name = &t;
        break;
      }
    // A type without an entry is written as a plain string. The index points at the ftString
    // entry, so reordering kTypes would change this fallback.
    if (!name) name = &kTypes[1];
    w.writeAttribute(QStringLiteral("fieldtype"), QLatin1String(name->fieldtype));
    if (d.DataType == ftString || d.DataType == ftFixedChar)
      w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.Size));
    // The width of a wide string is stored as two bytes per character: Size 20 is written as 40,
    // and the reader halves it again.
    if (d.DataType == ftWideString)
      w.writeAttribute(QStringLiteral("WIDTH"), QString::number(d.Size * 2));
    if (name->subtype) w.writeAttribute(QStringLiteral("SUBTYPE"), QLatin1String(name->subtype));
    if (d.Required) w.writeAttribute(QStringLiteral("required"), QStringLiteral("true"));
    if (d.ReadOnly) w.writeAttribute(QStringLiteral("readonly"), QStringLiteral("true"));
  }
  w.writeEndElement();  // FIELDS
  // The change log: row number, the row it replaces (0 for none) and the change, in order.
  QStringList log;
  // Counts ROW elements from 1, in the order the second pass writes them. An unmodified, a
  // modified and an inserted row take numbers 1, 2 with 3, and 4, so the log reads "3 2 8 4 0 4".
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
        // A modified row fills two elements, the original and then the new values; the log entry
        // names the second and points back to the first.
        rowNumber += 2;
        log << QString::number(rowNumber) << QString::number(rowNumber - 1) << u"8"_qs;
        break;
    }
  }
  w.writeEmptyElement(QStringLiteral("PARAMS"));
  if (!log.isEmpty()) w.writeAttribute(QStringLiteral("CHANGE_LOG"), log.join(u' '));
  w.writeEndElement();  // METADATA
  w.writeStartElement(QStringLiteral("ROWDATA"));
  // State 0 leaves RowState out, which the reader takes as unmodified. Values beyond the last
  // field are ignored.
  auto writeRow = [&](const QVariantList& values, int rowState) {
    w.writeEmptyElement(QStringLiteral("ROW"));
    if (rowState) w.writeAttribute(QStringLiteral("RowState"), QString::number(rowState));
    for (qsizetype i = 0; i < values.size() && i < packet.fields.Count(); ++i) {
      // A null has no text form here: the attribute is left out, and the reader starts each cell
      // as null. An empty string is still written, so the two stay distinct.
      if (rtl::VarIsEmptyOrNull(values[i])) continue;
      const TFieldDef& d = packet.fields[int(i)];
      const QString text = ValueText(d.DataType, values[i]);
      if (!XmlCanCarry(text))
        Bad(QStringLiteral("el valor del campo %1 tiene caracteres que XML no admite").arg(d.Name));
      w.writeAttribute(attrs[i], text);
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
        // The original must come directly before its new values, because the reader pairs them by
        // adjacency.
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

// Walks the elements in document order and skips unknown ones whole. Field definitions have to
// come before the rows, and the loops end on an XML error as they do on a closing tag, so errors
// are looked at once, after them.
DataPacket ReadXmlDataPacket(const QByteArray& xml) {
  DataPacket packet;
  QXmlStreamReader r(xml);
  // The format has no namespaces: a name with a colon (from an older writer) is a plain name.
  r.setNamespaceProcessing(false);
  if (!r.readNextStartElement() || r.name() != u"DATAPACKET")
    Bad(QStringLiteral("falta el elemento DATAPACKET"));
  bool sawFields = false;
  QHash<QString, int> fieldOfAttr;  // row attribute -> field index
  QSet<QString> names;              // the fields' names, letter case folded
  qint64 cells = 0;
  // A 1,000-byte packet gets the free 1,048,576 cells, since 8 per byte is only 8,000; a
  // 200,000-byte packet gets 1,600,000, or 160,000 rows of ten fields.
  const qint64 maxCells = std::max(kFreeCells, kCellsPerByte * xml.size());
  QVariantList pendingOriginal;
  bool havePending = false;
  // Called before a row that cannot complete the held original, and at the end of ROWDATA, so that
  // the original is kept in its place and not lost.
  auto flushPending = [&] {
    // An original without its new values: the row is unchanged.
    if (havePending) packet.rows.append(DataPacketRow{usUnmodified, pendingOriginal, {}});
    havePending = false;
  };
  while (r.readNextStartElement()) {
    if (r.name() == u"METADATA") {
      while (r.readNextStartElement()) {
        if (r.name() == u"FIELDS") {
          if (sawFields) Bad(QStringLiteral("definición de campos repetida"));
          sawFields = true;
          while (r.readNextStartElement()) {
            if (r.name() != u"FIELD") {
              r.skipCurrentElement();
              continue;
            }
            const auto a = r.attributes();
            const QString attr = a.value(QLatin1String("attrname")).toString();
            const QString fieldname = a.value(QLatin1String("fieldname")).toString();
            const QString name = fieldname.isEmpty() ? attr : fieldname;
            const QString type = a.value(QLatin1String("fieldtype")).toString();
            const QString sub = a.value(QLatin1String("SUBTYPE")).toString();
            if (attr.isEmpty()) Bad(QStringLiteral("campo sin nombre"));
            // Tested before adding, so field 4096 is accepted and the next one refused.
            if (packet.fields.Count() == kMaxFields)
              Bad(QStringLiteral("más de %1 campos").arg(kMaxFields));
            // Field names must differ by more than letter case, while the attribute names below
            // are compared exactly, as XML does.
            if (names.contains(name.toCaseFolded()))
              Bad(QStringLiteral("nombre de campo duplicado '%1'").arg(name));
            if (attr == kRowState || fieldOfAttr.contains(attr))
              Bad(QStringLiteral("el atributo '%1' del campo %2 ya está en uso").arg(attr, name));
            TFieldType ft = ftUnknown;
            for (const TypeName& t : kTypes)
              if (type == QLatin1String(t.fieldtype) &&
                  (t.subtype ? sub == QLatin1String(t.subtype) : true)) {
                ft = t.type;
                break;
              }
            if (ft == ftUnknown)
              Bad(QStringLiteral("tipo '%1' desconocido en el campo %2").arg(type, name));
            int width = 0;
            if (a.hasAttribute(QLatin1String("WIDTH"))) {
              bool ok = false;
              width = a.value(QLatin1String("WIDTH")).toInt(&ok);
              if (!ok || width < 0)
                Bad(QStringLiteral("anchura '%1' no válida en el campo %2")
                        .arg(a.value(QLatin1String("WIDTH")).toString(), name));
            }
            // Undoes the doubling done on writing, so Size counts characters again.
            if (ft == ftWideString) width /= 2;
            // WIDTH is kept only for text types other than memo; for the rest the size is 0 even
            // if the packet gives one.
            TFieldDef& d = packet.fields.Add(name, ft, IsTextType(ft) && ft != ftMemo ? width : 0,
                                             a.value(QLatin1String("required")) == u"true");
            d.ReadOnly = a.value(QLatin1String("readonly")) == u"true";
            fieldOfAttr.insert(attr, packet.fields.Count() - 1);
            names.insert(name.toCaseFolded());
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
        // A row counts as at least one cell, so rows without fields are bounded too. The test
        // comes before the list is allocated.
        cells += std::max(packet.fields.Count(), 1);
        if (cells > maxCells)
          Bad(QStringLiteral("más filas sin valores de las que su tamaño justifica"));
        QVariantList values(packet.fields.Count(), rtl::Null());
        int state = 0;
        for (const QXmlStreamAttribute& at : r.attributes()) {
          const QStringView key = at.qualifiedName();
          if (key == kRowState) {
            // Text that is not a number reads as 0, which makes the row unmodified.
            state = at.value().toInt();
            continue;
          }
          const int field = fieldOfAttr.value(key.toString(), -1);
          // An attribute that belongs to no declared field is ignored.
          if (field < 0) continue;
          const TFieldDef& d = packet.fields[field];
          values[field] = ParseValue(d.DataType, at.value().toString(), d.Name);
        }
        // The bits are tested in a fixed order, so a combined state takes the first match: 6 (2
        // and 4) is a deleted row.
        if (state & 2) {
          flushPending();
          packet.rows.append(DataPacketRow{usDeleted, values, {}});
        } else if (state & 4) {
          flushPending();
          packet.rows.append(DataPacketRow{usInserted, values, {}});
        } else if (state & 8) {
          // With an original held, the two elements become one modified row. Without one, the
          // row's own values also serve as its original.
          if (havePending)
            packet.rows.append(DataPacketRow{usModified, values, pendingOriginal});
          else
            packet.rows.append(DataPacketRow{usModified, values, values});
          havePending = false;
        } else if (state & 1) {
          // Two originals in succession mean the first never got its new values, so it is stored
          // before being replaced.
          flushPending();
          pendingOriginal = values;
          havePending = true;
        } else {
          flushPending();
          packet.rows.append(DataPacketRow{usUnmodified, values, {}});
        }
        r.skipCurrentElement();
      }
      // The last element may be an original with nothing after it.
      flushPending();
    } else {
      r.skipCurrentElement();
    }
  }
  // A packet cut short only ends the loops early; without this test it would pass for a complete
  // one with fewer rows.
  if (r.hasError()) Bad(r.errorString());
  if (!sawFields) Bad(QStringLiteral("falta la definición de campos (METADATA)"));
  return packet;
}

}  // namespace data
