/*
 * Builds a small in-memory dataset whose contents are fixed, so that a test can compare exported
 * output with known values. ExportRows declares the fields from a local table, creates the
 * dataset, appends four records and hands ownership to the caller.
 */
#pragma once
// The dataset the export tests write: every kind of column, texts that need quoting, nulls,
// a date-only value, a date-time and a date before March 1900.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/rtl/DateTime.h"

namespace kittest {

// Kept by hand in the same order as the fields table in ExportRows; a column added to one has to
// be added to the other.
inline const QStringList kExportFields = {"COD", "NOMBRE", "VALOR", "FECHA", "ACTIVO", "CUOTAS"};

inline std::unique_ptr<data::TClientDataSet> ExportRows() {
  using namespace data;
  auto ds = std::make_unique<TClientDataSet>();
  ds->setObjectName("QryPrueba");
  struct F {
    const char* name;
    TFieldType type;
    int size;
    const char* label;
  } fields[] = {{"COD", ftInteger, 0, "Código"},    {"NOMBRE", ftString, 40, "Nombre"},
                {"VALOR", ftFloat, 0, "Valor"},     {"FECHA", ftDateTime, 0, "Fecha"},
                {"ACTIVO", ftBoolean, 0, "Activo"}, {"CUOTAS", ftSmallint, 0, "Cuotas"}};
  for (const F& f : fields) ds->AddField(f.name, f.type, f.size)->SetDisplayLabel(f.label);
  ds->CreateDataSet();
  const auto at = [](rtl::TDateTime d) { return QVariant::fromValue(d); };
  const QVariant null;
  // Values go by position, so each list follows the order of the fields table.
  ds->AppendRecord({1, "Pérez, Juan", 1234.5, at(rtl::EncodeDate(2012, 1, 31)), true, 3});
  ds->AppendRecord(
      {2, "Dice \"hola\"", -3.25, at(rtl::EncodeDateTime(2026, 2, 1, 8, 30, 0, 0)), false, null});
  ds->AppendRecord({3, null, null, null, null, 0});
  ds->AppendRecord({4, "O'Neil", 0.1, at(rtl::EncodeDate(1895, 6, 15)), true, -7});
  // Rewinds after the appends, so that the caller starts reading at record 1.
  ds->First();
  return ds;
}

}  // namespace kittest
