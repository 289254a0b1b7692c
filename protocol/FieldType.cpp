/*
 * Turns column types into their names and back through one table, searched from the top in both
 * directions, so a listed type survives the round trip.
 */
#include "protocol/FieldType.h"

#include <array>
#include <utility>

namespace protocol {

namespace {
// A type without a row here would be written as "Unknown" and read back as FieldType::Unknown.
constexpr std::array<std::pair<FieldType, const char*>, 12> kNames{{
    {FieldType::Unknown, "Unknown"},
    {FieldType::String, "String"},
    {FieldType::FixedChar, "FixedChar"},
    {FieldType::SmallInt, "SmallInt"},
    {FieldType::Integer, "Integer"},
    {FieldType::LargeInt, "LargeInt"},
    {FieldType::Float, "Float"},
    {FieldType::DateTime, "DateTime"},
    {FieldType::Boolean, "Boolean"},
    {FieldType::Memo, "Memo"},
    {FieldType::Blob, "Blob"},
    {FieldType::Graphic, "Graphic"},
}};
}  // namespace

QString FieldTypeName(FieldType type) {
  for (const auto& [t, name] : kNames)
    if (t == type) return QString::fromLatin1(name);
  return QStringLiteral("Unknown");
}

FieldType FieldTypeFromName(const QString& name) {
  // The match is exact, case included: "String" is found, "string" gives Unknown.
  for (const auto& [t, n] : kNames)
    if (name == QLatin1String(n)) return t;
  return FieldType::Unknown;
}

}  // namespace protocol
