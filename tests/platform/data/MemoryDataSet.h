#pragma once
// A dataset whose open reads fixed rows through the same loader a server result uses:
// COD (integer), NOMBRE (text 20), FECHA (date-time), VALOR (float).

#include <QVariantList>

#include "platform/data/DataSet.h"
#include "platform/data/RowSink.h"
#include "platform/rtl/DateTime.h"

namespace datatest {

struct TestRow {
  int cod;
  const char* nombre;  // null: NULL
  double fecha;        // 0: NULL
  double valor;
};

inline const TestRow kRows[] = {
    {1, "Pérez", 46000.5, 10.5}, {2, "perales", 46001.0, 20.0}, {3, "Gómez", 0, -3.25},
    {4, nullptr, 46003.25, 0.0}, {5, "PEÑA", 46004.0, 100.0},
};

class MemoryDataSet : public data::TDataSet {
 public:
  explicit MemoryDataSet(int rows = 5, QObject* parent = nullptr) : TDataSet(parent), rows_(rows) {
    setObjectName(QStringLiteral("QryPrueba"));
  }
  // The number of rows the next open reads.
  void SetRows(int rows) { rows_ = rows; }

 protected:
  void InternalOpen() override {
    using W = protocol::FieldType;
    data::RowSink& sink = Loader();
    sink.Begin({{"COD", W::Integer, 0},
                {"NOMBRE", W::String, 20},
                {"FECHA", W::DateTime, 0},
                {"VALOR", W::Float, 0}},
               rows_);
    for (int i = 0; i < rows_; ++i) {
      const TestRow& r = kRows[i % 5];
      sink.BeginRow();
      sink.Int(0, i < 5 ? r.cod : i + 1);
      if (r.nombre) {
        const QByteArray n = QByteArray(r.nombre);
        sink.Text(1, n.constData(), n.size());
      } else {
        sink.Null(1);
      }
      if (r.fecha != 0)
        sink.DateTime(2, r.fecha);
      else
        sink.Null(2);
      sink.Double(3, r.valor);
      sink.EndRow();
    }
    sink.End();
  }

 private:
  int rows_;
};

}  // namespace datatest
