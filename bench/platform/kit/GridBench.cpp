// Scrolling the kit's data grid page by page from the first to the last row, offscreen: one
// benchmark iteration moves the dataset one page on and paints the grid. The grid asks only for
// the rows it paints, so a page costs the same over 1,000 rows as over 100,000. The reference is
// a plain QTableView of the same size over a QStandardItemModel holding the same display texts,
// with alternating row colours, scrolled the same way: what Qt itself spends painting a page.
//   grid_bench [benchmark flags]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QByteArray>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <memory>
#include <string>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/kit/ZentiaDBgrid.h"

namespace {

// The deduction table's columns, loaded as a server result is, with three calculated names
// as the deduction window shows them.
class Deductions : public data::TDataSet {
 public:
  explicit Deductions(int rows) : rows_(rows) {
    const struct {
      const char* name;
      data::TFieldType type;
      int size;
    } fields[] = {{"ACT_USUA", data::ftFixedChar, 8}, {"ACT_HORA", data::ftDateTime, 0},
                  {"ACT_ESTA", data::ftFixedChar, 1}, {"COD_EMPR", data::ftSmallint, 0},
                  {"COD_EMPL", data::ftFloat, 0},     {"NRO_CONT", data::ftFixedChar, 12},
                  {"COD_CONC", data::ftSmallint, 0},  {"SEC_CONC", data::ftInteger, 0},
                  {"FEC_PROC", data::ftDateTime, 0},  {"NUM_CUOT", data::ftFloat, 0}};
    for (const auto& f : fields) AddField(f.name, f.type, f.size);
    for (const char* name : {"DtfNmbEmpleado", "DtfApeEmpleado", "DtfNmbConcepto"})
      AddField(name, data::ftString, 50, data::fkCalculated);
    OnCalcFields = [](data::TDataSet& d) {
      const QString id = d.FieldByName("COD_EMPL")->AsString();
      d.FieldByName("DtfNmbEmpleado")->SetAsString("Nombre " + id);
      d.FieldByName("DtfApeEmpleado")->SetAsString("Apellido " + id);
      d.FieldByName("DtfNmbConcepto")
          ->SetAsString("Concepto " + d.FieldByName("COD_CONC")->AsString());
    };
  }

 protected:
  void InternalOpen() override {
    using W = protocol::FieldType;
    data::RowSink& sink = Loader();
    sink.Begin({{"ACT_USUA", W::String, 8},
                {"ACT_HORA", W::DateTime, 0},
                {"ACT_ESTA", W::String, 1},
                {"COD_EMPR", W::Integer, 0},
                {"COD_EMPL", W::Float, 0},
                {"NRO_CONT", W::String, 12},
                {"COD_CONC", W::Integer, 0},
                {"SEC_CONC", W::Integer, 0},
                {"FEC_PROC", W::DateTime, 0},
                {"NUM_CUOT", W::Float, 0}},
               rows_);
    for (int i = 0; i < rows_; ++i) {
      sink.BeginRow();
      sink.Text(0, "JPEREZ", 6);
      sink.DateTime(1, 46000.5 + i % 365);
      sink.Text(2, i % 3 ? "A" : "M", 1);
      sink.Int(3, 1);
      sink.Double(4, 79000000.0 + i % 300);
      const QByteArray contract = QByteArray("C-") + QByteArray::number(i % 300);
      sink.Text(5, contract.constData(), contract.size());
      sink.Int(6, 100 + i % 40);
      sink.Int(7, i);
      sink.DateTime(8, 46000.0 + i % 28);
      sink.Double(9, 1 + i % 24);
      sink.EndRow();
    }
    sink.End();
  }

 private:
  int rows_;
};

// A grid of the deduction window's size over `rows` rows.
struct Fixture {
  explicit Fixture(int rows) : ds(rows) {
    ds.Open();
    source.SetDataSet(&ds);
    grid.resize(715, 420);
    grid.SetDataSource(&source);
    grid.show();
    QApplication::processEvents();
  }
  int Pages() const {
    return (ds.RecordCount() + grid.VisibleRowCount() - 1) / grid.VisibleRowCount();
  }

  Deductions ds;
  data::TDataSource source;
  kit::TZentiaDBgrid grid;
};

void ScrollPageByPage(benchmark::State& state, Fixture* f) {
  const int page = f->grid.VisibleRowCount();
  f->ds.First();
  for (auto _ : state) {
    if (f->ds.Eof())
      f->ds.First();
    else
      f->ds.MoveBy(page);
    f->grid.viewport()->repaint();
  }
  state.counters["rows"] = f->ds.RecordCount();
  state.counters["rows_per_page"] = page;
  state.SetItemsProcessed(state.iterations());
}

// The reference: the grid's rows as plain texts in a standard model, in a plain view.
struct Reference {
  explicit Reference(Fixture& grid) {
    data::TDataSet& ds = grid.ds;
    const int columns = ds.FieldCount();
    model.setRowCount(ds.ViewCount());
    model.setColumnCount(columns);
    for (int c = 0; c < columns; ++c)
      model.setHeaderData(c, Qt::Horizontal, ds.Fields(c)->DisplayLabel());
    for (int r = 0; r < ds.ViewCount(); ++r)
      for (int c = 0; c < columns; ++c)
        model.setItem(r, c, new QStandardItem(ds.RowDisplayText(r, ds.Fields(c))));
    view.setModel(&model);
    view.setAlternatingRowColors(true);
    view.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    view.verticalHeader()->setDefaultSectionSize(grid.grid.verticalHeader()->defaultSectionSize());
    for (int c = 0; c < columns; ++c) view.setColumnWidth(c, grid.grid.columnWidth(c));
    view.resize(grid.grid.size());
    view.show();
    QApplication::processEvents();
  }
  QStandardItemModel model;
  QTableView view;
};

void ReferencePageByPage(benchmark::State& state, Reference* r, int page) {
  int row = 0;
  const int rows = r->model.rowCount();
  for (auto _ : state) {
    row = row + page < rows ? row + page : 0;
    const QModelIndex at = r->model.index(row, 0);
    r->view.setCurrentIndex(at);
    r->view.scrollTo(at);
    r->view.viewport()->repaint();
  }
  state.counters["rows"] = rows;
  state.counters["rows_per_page"] = page;
  state.SetItemsProcessed(state.iterations());
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  // One iteration per page. Every run paints as many pages as a scroll from the first to the
  // last of the 100,000 rows; the smaller tables are scrolled through again from the top, so
  // that all runs last alike and a change in the machine's load weighs on none more.
  std::vector<std::unique_ptr<Fixture>> fixtures;
  for (int rows : {1000, 100000}) fixtures.push_back(std::make_unique<Fixture>(rows));
  const int pages = fixtures.back()->Pages();
  for (auto& f : fixtures)
    benchmark::RegisterBenchmark(("GridPageScroll/" + std::to_string(f->ds.RecordCount())).c_str(),
                                 ScrollPageByPage, f.get())
        ->Iterations(pages)
        ->Unit(benchmark::kMicrosecond);
  Fixture& small = *fixtures.front();
  Reference reference(small);
  benchmark::RegisterBenchmark("QTableViewPageScroll/1000", ReferencePageByPage, &reference,
                               small.grid.VisibleRowCount())
      ->Iterations(pages)
      ->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
