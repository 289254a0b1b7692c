#pragma once
// An in-memory dataset with a data source for the control tests: COD (integer, key-like),
// NOMBRE (text 20), VALOR (float shown "#,##0.00"), FECHA (date-time), ESTADO (text 1),
// ACTIVO (Boolean) and the calculated DOBLE (VALOR times two, counted as it is computed).

#include <gtest/gtest.h>

#include <QApplication>
#include <QString>
#include <memory>

#include "platform/data/ClientDataSet.h"
#include "platform/data/DataSource.h"
#include "platform/rtl/DateTime.h"

namespace kittest {

struct Table {
  Table() : Table(3) {}
  explicit Table(int rows) {
    ds.setObjectName("QryPrueba");
    const struct {
      const char* name;
      data::TFieldType type;
      int size;
      const char* label;
    } fields[] = {
        {"COD", data::ftInteger, 0, "Código"},      {"NOMBRE", data::ftString, 20, "Nombre"},
        {"VALOR", data::ftFloat, 0, "Valor"},       {"FECHA", data::ftDateTime, 0, "Fecha"},
        {"ESTADO", data::ftFixedChar, 1, "Estado"}, {"ACTIVO", data::ftBoolean, 0, "Activo"}};
    for (const auto& f : fields)
      ds.AddField(f.name, f.type, f.size)->SetDisplayLabel(QString::fromUtf8(f.label));
    ds.AddField("DOBLE", data::ftFloat, 0, data::fkCalculated)->SetDisplayLabel("Doble");
    ds.FieldByName("VALOR")->SetDisplayFormat("#,##0.00");
    ds.OnCalcFields = [this](data::TDataSet& d) {
      ++calculated;
      d.FieldByName("DOBLE")->SetAsFloat(d.FieldByName("VALOR")->AsFloat() * 2);
    };
    ds.CreateDataSet();
    ds.DisableControls();
    const char* names[] = {"ana", "beto", "carla", "dario", "elena"};
    for (int i = 0; i < rows; ++i)
      ds.AppendRecord(QVariantList{i + 1, QString::fromLatin1(names[i % 5]), 1000.5 * (i + 1),
                                   QVariant::fromValue(rtl::EncodeDate(2026, 1, 1 + i % 28)),
                                   QString(i % 2 ? "M" : "A"), i % 2 == 0});
    ds.MergeChangeLog();
    ds.EnableControls();
    ds.First();
    source.SetDataSet(&ds);
    calculated = 0;
  }

  data::TField* Field(const char* name) const { return ds.FieldByName(name); }
  // The values of field `name` in every row, in order.
  QStringList Column(const char* name) {
    QStringList values;
    for (int i = 0; i < ds.ViewCount(); ++i) values << ds.RowValue(i, Field(name)).toString();
    return values;
  }

  data::TClientDataSet ds;
  data::TDataSource source;
  int calculated = 0;
};

}  // namespace kittest
