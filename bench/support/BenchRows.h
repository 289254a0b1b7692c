#pragma once
// The rows the export benchmarks write: ten columns of NM_DESDO-like values (numbers, texts,
// dates, date-times), kept as plain arrays and loaded into a dataset through the same sink a
// server result uses.

#include <string>
#include <vector>

#include "platform/data/DataSet.h"
#include "platform/data/RowSink.h"
#include "platform/rtl/DateTime.h"

namespace benchsupport {

constexpr int kColumns = 10;
const char* const kNames[kColumns] = {"COD_EMPR", "COD_EMPL", "NRO_CONT", "COD_CONC", "SEC_CONC",
                                      "FEC_PROC", "NUM_CUOT", "ACT_USUA", "ACT_HORA", "NOM_CONC"};

// The values of every row, kept as plain arrays for the bare loop and loaded into the dataset.
struct Rows {
  explicit Rows(int count) : n(count) {
    for (int i = 0; i < n; ++i) {
      company.push_back(1 + i % 3);
      employee.push_back(10000000.0 + i * 37);
      contract.push_back("C-" + std::to_string(100000 + i));
      conc.push_back(101 + i % 33);
      sequence.push_back(1 + i % 7);
      processed.push_back(rtl::EncodeDate(2025, 1, 1).Days() + i % 700);
      installments.push_back(1 + i % 36);
      user.push_back(i % 5 ? "JPEREZ" : "MLOPEZ");
      written.push_back(processed.back() + (8 * 3600 + i % 36000) / 86400.0);
      name.push_back("DESCUENTO ADICIONAL NUMERO " + std::to_string(i % 33));
    }
  }
  int n;
  std::vector<int> company, conc, sequence;
  std::vector<double> employee, processed, installments, written;
  std::vector<std::string> contract, user, name;
};

// A dataset whose open loads Rows through the same sink a server result uses.
class BenchDataSet : public data::TDataSet {
 public:
  explicit BenchDataSet(const Rows& rows) : rows_(rows) { setObjectName("QryZaRadid"); }

 protected:
  void InternalOpen() override {
    using W = protocol::FieldType;
    data::RowSink& sink = Loader();
    sink.Begin({{kNames[0], W::SmallInt, 0},
                {kNames[1], W::Float, 0},
                {kNames[2], W::FixedChar, 12},
                {kNames[3], W::SmallInt, 0},
                {kNames[4], W::Integer, 0},
                {kNames[5], W::DateTime, 0},
                {kNames[6], W::Float, 0},
                {kNames[7], W::FixedChar, 8},
                {kNames[8], W::DateTime, 0},
                {kNames[9], W::String, 60}},
               rows_.n);
    for (int i = 0; i < rows_.n; ++i) {
      sink.BeginRow();
      sink.Int(0, rows_.company[i]);
      sink.Double(1, rows_.employee[i]);
      sink.Text(2, rows_.contract[i].data(), qsizetype(rows_.contract[i].size()));
      sink.Int(3, rows_.conc[i]);
      sink.Int(4, rows_.sequence[i]);
      sink.DateTime(5, rows_.processed[i]);
      sink.Double(6, rows_.installments[i]);
      sink.Text(7, rows_.user[i].data(), qsizetype(rows_.user[i].size()));
      sink.DateTime(8, rows_.written[i]);
      sink.Text(9, rows_.name[i].data(), qsizetype(rows_.name[i].size()));
      sink.EndRow();
    }
    sink.End();
  }

 private:
  const Rows& rows_;
};

}  // namespace benchsupport
