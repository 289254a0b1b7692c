#pragma once
// How the kit's server-backed components name the current record of a dataset: by the
// values of the fields that identify it, sent to the server as wire values.

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace data {
class TDataSet;
class TField;
}  // namespace data

namespace kit {

// The fields that identify a record of `dataset`: those named in `fields` (";"-separated)
// when given, else its key fields (pfInKey); none when neither. rtl::EDatabaseError for a
// name the dataset lacks.
QList<data::TField*> RecordKeyFields(const data::TDataSet& dataset, const QString& fields);
// RecordKeyFields with the dataset's COD_EMPR first when it has one that is not among them,
// so that the server keeps each company's rows apart.
QList<data::TField*> CompanyKeyFields(const data::TDataSet& dataset, const QString& fields);

// The names of `fields`, in order.
QVariantList FieldNamesOf(const QList<data::TField*>& fields);

// The active record's values of `fields` as the wire carries them (Null for null, 64-bit
// integers, doubles, texts, date-times, bytes).
QVariantList WireValuesOf(const QList<data::TField*>& fields);

// Whether `dataset` is open on a record that exists on the server (not one being inserted).
bool HasStoredRecord(const data::TDataSet& dataset);

// The table a dataset's rows belong to: the main table of a remote dataset, else the
// dataset's name; upper-case.
QString DataSetTable(const data::TDataSet& dataset);

}  // namespace kit
