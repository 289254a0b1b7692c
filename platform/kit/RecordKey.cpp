/*
 * Picks the fields that identify a dataset's record and turns them into parallel lists of names
 * and wire values. Callers choose the fields first, then pass the same list to FieldNamesOf and
 * WireValuesOf, so that name and value match by position.
 */
#include "platform/kit/RecordKey.h"

#include "platform/data/Params.h"
#include "platform/data/SClientDataSet.h"

namespace kit {

QList<data::TField*> RecordKeyFields(const data::TDataSet& dataset, const QString& fields) {
  QList<data::TField*> list;
  const QStringList names = fields.split(u';', Qt::SkipEmptyParts);
  for (const QString& name : names) {
    // Blank names are skipped: "A; ;B" gives A and B, and " ; " falls through to the key fields
    // below.
    if (!name.trimmed().isEmpty()) list.append(dataset.FieldByName(name.trimmed()));
  }
  if (!list.isEmpty()) return list;
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    data::TField* field = dataset.Fields(i);
    if (field->FieldKind() == data::fkData && (field->ProviderFlags() & data::pfInKey))
      list.append(field);
  }
  return list;
}

QList<data::TField*> CompanyKeyFields(const data::TDataSet& dataset, const QString& fields) {
  QList<data::TField*> list = RecordKeyFields(dataset, fields);
  data::TField* company = dataset.FindField(QStringLiteral("COD_EMPR"));
  // Calculated or lookup company fields are left out, and one already listed keeps its place.
  if (company && company->FieldKind() == data::fkData && !list.contains(company))
    list.prepend(company);
  return list;
}

QVariantList FieldNamesOf(const QList<data::TField*>& fields) {
  QVariantList names;
  for (const data::TField* field : fields) names.append(field->FieldName());
  return names;
}

QVariantList WireValuesOf(const QList<data::TField*>& fields) {
  QVariantList values;
  for (const data::TField* field : fields) {
    // The parameter takes the field's own type, so TParam decides the wire form, nulls included.
    data::TParam param(field->FieldName(), field->DataType());
    param.SetValue(field->Value());
    values.append(param.WireValue());
  }
  return values;
}

bool HasStoredRecord(const data::TDataSet& dataset) {
  return dataset.Active() && dataset.State() != data::dsInsert && !dataset.IsEmpty();
}

QString DataSetTable(const data::TDataSet& dataset) {
  // The cast gives null for a dataset that is not remote; its object name then serves, as it does
  // for a blank main table.
  const auto* remote = qobject_cast<const data::SClientDataSet*>(&dataset);
  const QString table = remote ? remote->SMainTable().trimmed() : QString();
  return (table.isEmpty() ? dataset.objectName() : table).toUpper();
}

}  // namespace kit
