/*
 * Tests the data grid by painting it offscreen and sending it real key and mouse events, then
 * reading back the dataset, the model and the painted pixels. Grid ties a fixture table to a
 * shown, focused grid; keys go to whichever widget has the focus, so the same helpers reach the
 * grid and the cell editor it opens. The cases cover colours, columns, the cursor shared with the
 * dataset, and editing, where typed text passes from the editor to the field and is then posted
 * with the row. Grid rows count from 0 and RecNo from 1, so row 34 is record 35.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QTest>
#include <functional>
#include <ostream>
#include <vector>

#include "platform/kit/DBEdit.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/rtl/Exceptions.h"
#include "tests/platform/kit/ControlsFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using kit::TZentiaDBgrid;
using kittest::Table;

// A grid shown offscreen over the fixture's table.
struct Grid {
  explicit Grid(int rows = 3) : table(rows) {
    grid.resize(640, 300);
    grid.SetDataSource(&table.source);
    grid.show();
    // Without an active window the grid would not get the keyboard focus, and the key helpers
    // depend on it.
    QApplication::setActiveWindow(&grid);
    grid.setFocus();
    // Delivers the pending show and focus events before a test looks at the grid.
    QApplication::processEvents();
  }
  data::TDataSet& ds() { return table.ds; }
  // The colour painted at the top left of cell (row, column).
  QColor Painted(int row, int column) {
    QApplication::processEvents();
    const QImage image = grid.grab().toImage();
    const QRect cell = grid.visualRect(grid.model()->index(row, column));
    // visualRect is relative to the viewport, while the grabbed image also takes in the headers
    // and frame, so the point is mapped to the whole grid. Two pixels inwards keeps it off the
    // cell's edge and clear of the text.
    const QPoint at = grid.viewport()->mapTo(&grid, cell.topLeft() + QPoint(2, 2));
    return image.pixelColor(at);
  }
  QString Text(int row, int column) { return grid.model()->index(row, column).data().toString(); }
  // Types `text` into whatever has the focus (the cell editor once it opens).
  void Keys(const QString& text) {
    for (QChar c : text) {
      // Looked up again for each character, because the first one can open the cell editor and
      // move the focus there.
      QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : &grid;
      // The char form of keyClick covers ASCII only; a letter such as ñ is sent as the text of an
      // event with an unknown key.
      if (c.unicode() < 128)
        QTest::keyClick(target, char(c.unicode()));
      else
        QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
  }
  void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &grid, key,
                    modifiers);
  }

  // Declared before the grid so that the data source still exists while the grid is destroyed.
  Table table;
  TZentiaDBgrid grid;
};

QColor Palette(QPalette::ColorRole role) { return QApplication::palette().color(role); }

// ---------------------------------------------------------------- colours

struct PaintCase {
  const char* name;
  std::function<void(TZentiaDBgrid&)> commands;
  // Functions instead of colours, so that the palette is read when the test runs and not when the
  // cases are registered. An empty focus skips the check of the focused cell.
  std::function<QColor()> rowA, rowB, focus;
};

void PrintTo(const PaintCase& c, std::ostream* os) { *os << c.name; }

class Painting : public ::testing::TestWithParam<PaintCase> {};

// Row 0 is an A row, row 1 a B row; the current cell is row 0, column 0.
TEST_P(Painting, PaintsTheRowAndFocusColours) {
  const PaintCase& c = GetParam();
  Grid g;
  c.commands(g.grid);
  // Column 1 is sampled because cell (0, 0) is the current one and has the focus colour instead of
  // its row's.
  EXPECT_EQ(g.Painted(0, 1), c.rowA()) << "row A";
  EXPECT_EQ(g.Painted(1, 1), c.rowB()) << "row B";
  EXPECT_EQ(g.Painted(2, 1), c.rowA()) << "row A again";
  if (c.focus) {
    EXPECT_EQ(g.Painted(0, 0), c.focus()) << "focused cell";
  }
}

// The letter picks the colour: A and B for the alternating rows, F for the focused cell. G stands
// for the grid as a whole: with 1 it turns colouring off, and with 0 it turns it on again with the
// design colours.
INSTANTIATE_TEST_SUITE_P(
    Colours, Painting,
    ::testing::Values(PaintCase{"design colours", [](TZentiaDBgrid&) {},
                                [] { return QColor(251, 251, 251); },
                                [] { return Palette(QPalette::ToolTipBase); },
                                [] { return QColor(0, 128, 255); }},
                      PaintCase{"chosen colours",
                                [](TZentiaDBgrid& g) {
                                  EXPECT_TRUE(g.EstablecerColores(0, 'A', kit::RGB(10, 20, 30)));
                                  EXPECT_TRUE(g.EstablecerColores(0, 'B', kit::RGB(200, 210, 220)));
                                  EXPECT_TRUE(g.EstablecerColores(0, 'F', kit::clRed));
                                },
                                [] { return QColor(10, 20, 30); },
                                [] { return QColor(200, 210, 220); },
                                [] { return QColor(255, 0, 0); }},
                      PaintCase{"colouring off paints a plain grid",
                                [](TZentiaDBgrid& g) {
                                  g.EstablecerColores(0, 'A', kit::clRed);
                                  EXPECT_TRUE(g.EstablecerColores(1, 'G'));
                                  EXPECT_EQ(g.ColorFilaA(), kit::clRed);  // kept for saving
                                },
                                [] { return Palette(QPalette::Base); },
                                [] { return Palette(QPalette::Base); }, nullptr},
                      PaintCase{"defaults after changes and switching off",
                                [](TZentiaDBgrid& g) {
                                  g.EstablecerColores(0, 'A', kit::clRed);
                                  g.EstablecerColores(0, 'F', kit::clLime);
                                  // Colouring is switched off as well, so the next call has to
                                  // undo both the changed colours and the switch.
                                  g.EstablecerColores(1, 'G');
                                  EXPECT_TRUE(g.EstablecerColores(0, 'G'));
                                },
                                [] { return QColor(251, 251, 251); },
                                [] { return Palette(QPalette::ToolTipBase); },
                                [] { return QColor(0, 128, 255); }}));

TEST(GridColours, TheFocusColourFollowsTheCurrentCell) {
  Grid g;
  // Record 2 is grid row 1, so together with column index 2 the current cell becomes (1, 2).
  g.ds().SetRecNo(2);
  g.grid.SetSelectedIndex(2);
  EXPECT_EQ(g.Painted(1, 2), QColor(0, 128, 255));
  // The cell that had the focus colour before must be painted as a plain A row again.
  EXPECT_EQ(g.Painted(0, 0), QColor(251, 251, 251));
  EXPECT_EQ(g.Painted(1, 0), g.Painted(1, 1));  // a B row again
}

// ---------------------------------------------------------------- columns

TEST(GridColumns, ShowTheVisibleFieldsUntilTheWindowDeclaresItsOwn) {
  Grid g;
  g.table.Field("FECHA")->SetVisible(false);
  // Binding the source again makes the columns anew, now without the hidden FECHA: seven fields
  // give six columns.
  g.grid.SetDataSource(nullptr);
  g.grid.SetDataSource(&g.table.source);
  kit::TDBGridColumns& columns = g.grid.Columns();
  ASSERT_EQ(columns.Count(), 6);
  EXPECT_EQ(columns.State(), kit::csDefault);
  QStringList titles;
  for (int i = 0; i < g.grid.model()->columnCount(); ++i)
    titles << g.grid.model()->headerData(i, Qt::Horizontal).toString();
  EXPECT_EQ(titles, QStringList({"Código", "Nombre", "Valor", "Estado", "Activo", "Doble"}));
  EXPECT_EQ(g.Text(0, 2), "1,000.50");  // display text
  EXPECT_EQ(g.Text(1, 5), "4002");      // calculated

  // The window's own columns, in its order, with a title of its own for one.
  columns.Clear();
  // Adding columns after Clear() makes them the window's own: FECHA appears although its field is
  // hidden, and the order is the one given here.
  for (const char* name : {"NOMBRE", "COD", "FECHA"}) columns.Add()->SetFieldName(name);
  columns[2]->Title().SetCaption("Fecha de Alta");
  EXPECT_EQ(columns.State(), kit::csCustomized);
  ASSERT_EQ(g.grid.model()->columnCount(), 3);
  EXPECT_EQ(g.grid.model()->headerData(0, Qt::Horizontal).toString(), "Nombre");
  EXPECT_EQ(g.grid.model()->headerData(2, Qt::Horizontal).toString(), "Fecha de Alta");
  EXPECT_EQ(g.Text(1, 0), "beto");
  // A label changed afterwards shows at once; a set caption stays.
  g.table.Field("NOMBRE")->SetDisplayLabel("Nombres");
  // The column has no caption of its own, so its title is read from the field's label each time.
  EXPECT_EQ(g.grid.model()->headerData(0, Qt::Horizontal).toString(), "Nombres");
  // The columns stay the window's own when the dataset is made again.
  g.ds().Close();
  EXPECT_EQ(g.grid.model()->columnCount(), 3);
  // With the dataset closed the declared columns remain, but the cells have no text.
  EXPECT_EQ(g.Text(0, 0), "");
  g.table.ds.CreateDataSet();
  EXPECT_EQ(columns.Count(), 3);
  // Back to the fields; appended columns then follow the generated ones.
  columns.SetState(kit::csDefault);
  // Going back to the default state drops the three declared columns and generates the six visible
  // fields again.
  EXPECT_EQ(columns.Count(), 6);
  columns.Add()->SetFieldName("FECHA");
  EXPECT_EQ(columns.Count(), 7);
  EXPECT_EQ(columns[6]->Title().Caption(), "Fecha");
  // Seven columns have indexes 0 to 6, so 7 is the first one out of range and must throw.
  EXPECT_THROW(columns.Items(7), rtl::Exception);
}

TEST(GridColumns, SelectedIndexAndFieldNameTheColumnsAmongHiddenOnes) {
  Grid g;
  kit::TDBGridColumns& columns = g.grid.Columns();
  columns.Clear();
  for (const char* name : {"COD", "NOMBRE", "VALOR"}) columns.Add()->SetFieldName(name);
  // From here the two numberings differ: SelectedIndex counts hidden columns and the model does
  // not, so VALOR is index 2 in the grid's terms and column 1 in the model.
  columns[1]->SetVisible(false);
  ASSERT_EQ(g.grid.model()->columnCount(), 2);
  g.grid.SetSelectedIndex(2);
  EXPECT_EQ(g.grid.SelectedIndex(), 2);
  EXPECT_EQ(g.grid.SelectedField(), g.table.Field("VALOR"));
  EXPECT_EQ(g.grid.currentIndex().column(), 1);
  g.grid.SetSelectedIndex(1);  // hidden: stays
  EXPECT_EQ(g.grid.SelectedIndex(), 2);
  g.grid.SetSelectedField(g.table.Field("COD"));
  EXPECT_EQ(g.grid.SelectedIndex(), 0);
  // The field is found from the grid's selected column, so it has to follow the selection.
  EXPECT_EQ(kit::FieldOfActiveControl(&g.grid), g.table.Field("COD"));
}

// ---------------------------------------------------------------- cursor

TEST(GridCursor, FollowsTheDatasetAndMovesIt) {
  Grid g(40);
  EXPECT_EQ(g.grid.currentIndex().row(), 0);
  // The codes run from 1 in record order, so code 35 is record 35 and row 34, beyond what 300
  // pixels of height show at first.
  g.ds().Locate("COD", 35);
  EXPECT_EQ(g.grid.currentIndex().row(), 34);
  EXPECT_TRUE(g.grid.viewport()->rect().intersects(g.grid.visualRect(g.grid.model()->index(34, 0))))
      << "scrolled to the current row";
  // The other direction: changing the current cell moves the dataset, here from row 5 to record 6.
  g.grid.setCurrentIndex(g.grid.model()->index(5, 1));
  EXPECT_EQ(g.ds().RecNo(), 6);
  g.Key(Qt::Key_Up);
  EXPECT_EQ(g.ds().RecNo(), 5);
  g.Key(Qt::Key_End, Qt::ControlModifier);
  EXPECT_EQ(g.ds().RecNo(), 40);
  g.Key(Qt::Key_PageUp);
  // Page Up moves by as many records as the grid shows, so from 40 with 10 visible rows it would
  // reach record 30.
  EXPECT_EQ(g.ds().RecNo(), 40 - g.grid.VisibleRowCount());
  EXPECT_EQ(g.grid.currentIndex().row(), g.ds().RecNo() - 1);
}

// Only the rows the grid paints are read: a calculated field is computed for them alone.
TEST(GridCursor, ReadsOnlyTheRowsItPaints) {
  Grid g(100000);
  // Reset after construction, so that the first painting of the grid does not count.
  g.table.calculated = 0;
  g.grid.viewport()->repaint();
  g.ds().Last();
  g.grid.viewport()->repaint();
  EXPECT_EQ(g.grid.currentIndex().row(), 99999);
  // Leaves room for a few screens of rows, not for a pass over the data: with 10 visible rows the
  // limit is 34 computations against 100000 records.
  EXPECT_LE(g.table.calculated, 3 * g.grid.VisibleRowCount() + 4);
  EXPECT_EQ(g.Text(99999, 0), "100000");
}

// ---------------------------------------------------------------- editing

struct EditCase {
  const char* name;
  // Runs after NOMBRE has been selected and may be empty; it prepares the dataset or grid before
  // the keys are sent.
  std::function<void(Grid&)> setup;
  std::function<void(Grid&)> actions;
  // Read from the dataset, so text still waiting in the cell editor does not appear here.
  QStringList nombres;  // NOMBRE of every row afterwards
  data::TDataSetState state;
  int recNo;  // -1: inserting
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class Editing : public ::testing::TestWithParam<EditCase> {};

// The grid starts on row 1, column NOMBRE.
TEST_P(Editing, ReachesTheDatasetThroughItsStates) {
  const EditCase& c = GetParam();
  Grid g;
  g.grid.SetSelectedField(g.table.Field("NOMBRE"));
  if (c.setup) c.setup(g);
  c.actions(g);
  EXPECT_EQ(g.table.Column("NOMBRE"), c.nombres);
  EXPECT_EQ(g.ds().State(), c.state);
  EXPECT_EQ(g.ds().RecNo(), c.recNo);
  // ViewRow is negative when there is no current row to compare with.
  if (g.ds().ViewRow() >= 0) {
    EXPECT_EQ(g.grid.currentIndex().row(), g.ds().ViewRow());
  }
}

const auto kTypeX = [](Grid& g) {
  g.Key(Qt::Key_Delete, Qt::NoModifier);  // nothing: Delete alone is the editor's
  g.Keys("x");
  // By now the editor has the focus, so End moves its caret and not the grid's cell; yz then
  // follows x and the text becomes xyz.
  g.Key(Qt::Key_End);
  g.Keys("yz");
};

INSTANTIATE_TEST_SUITE_P(
    Keys, Editing,
    ::testing::Values(EditCase{"typing edits the row; the value waits in the cell",
                               nullptr,
                               kTypeX,
                               {"ana", "beto", "carla"},
                               data::dsEdit,
                               1},
                      EditCase{"moving to another row posts",
                               nullptr,
                               [](Grid& g) {
                                 kTypeX(g);
                                 // Leaving the row writes the cell into the field, posts the
                                 // record and then moves, which ends in browse state on record 2.
                                 g.Key(Qt::Key_Down);
                               },
                               {"xyz", "beto", "carla"},
                               data::dsBrowse,
                               2},
                      EditCase{"Tab writes the cell, the row stays in edit",
                               nullptr,
                               [](Grid& g) {
                                 g.Keys("luz");
                                 // Tab passes the text to the field without posting, so the column
                                 // already reads luz while the dataset is still in edit.
                                 g.Key(Qt::Key_Tab);
                               },
                               {"luz", "beto", "carla"},
                               data::dsEdit,
                               1},
                      EditCase{"Escape drops the typed text, a second Escape cancels the row",
                               nullptr,
                               [](Grid& g) {
                                 g.Keys("luz");
                                 g.Key(Qt::Key_Escape);
                                 // The first Escape closes the editor only; the record stays in
                                 // edit until the second one cancels it.
                                 EXPECT_EQ(g.ds().State(), data::dsEdit);
                                 g.Key(Qt::Key_Escape);
                               },
                               {"ana", "beto", "carla"},
                               data::dsBrowse,
                               1},
                      EditCase{"Insert inserts before the current row, moving off posts it",
                               [](Grid& g) { g.ds().SetRecNo(2); },
                               [](Grid& g) {
                                 g.Key(Qt::Key_Insert);
                                 EXPECT_EQ(g.ds().State(), data::dsInsert);
                                 g.Keys("nuevo");
                                 // The new row stands before beto as record 2, so moving up posts
                                 // it and ends on ana, record 1.
                                 g.Key(Qt::Key_Up);
                               },
                               {"ana", "nuevo", "beto", "carla"},
                               data::dsBrowse,
                               1},
                      EditCase{"Down on the last row appends; Up leaves the empty row",
                               [](Grid& g) { g.ds().Last(); },
                               [](Grid& g) {
                                 g.Key(Qt::Key_Down);
                                 EXPECT_EQ(g.ds().State(), data::dsInsert);
                                 EXPECT_EQ(g.grid.currentIndex().row(), 3);
                                 g.Key(Qt::Key_Down);  // on the new row: nothing more
                                 // The view counts the unposted row, so three records and the new
                                 // row make 4. A second Down must not add a fifth.
                                 EXPECT_EQ(g.ds().ViewCount(), 4);
                                 // Nothing was typed, so the new row is discarded instead of
                                 // posted and the cursor returns to record 3.
                                 g.Key(Qt::Key_Up);
                               },
                               {"ana", "beto", "carla"},
                               data::dsBrowse,
                               3},
                      EditCase{"a typed appended row is posted by moving up",
                               [](Grid& g) { g.ds().Last(); },
                               [](Grid& g) {
                                 g.Key(Qt::Key_Down);
                                 g.Keys("fin");
                                 // The same path as the case above, but the typed text makes the
                                 // row worth posting: four records remain, with the cursor on the
                                 // third.
                                 g.Key(Qt::Key_Up);
                               },
                               {"ana", "beto", "carla", "fin"},
                               data::dsBrowse,
                               3},
                      EditCase{"Tab on the last column of the last row appends",
                               [](Grid& g) {
                                 g.ds().Last();
                                 g.grid.SetSelectedIndex(g.grid.Columns().Count() - 1);
                               },
                               [](Grid& g) {
                                 g.Key(Qt::Key_Tab);
                                 // Tab wraps to the first column of the appended row, which is
                                 // still being inserted; that is why the case expects an empty
                                 // name and record number -1.
                                 EXPECT_EQ(g.grid.SelectedIndex(), 0);
                               },
                               {"ana", "beto", "carla", ""},
                               data::dsInsert,
                               -1},
                      EditCase{"Ctrl+Delete deletes the current row",
                               [](Grid& g) { g.ds().SetRecNo(2); },
                               [](Grid& g) { g.Key(Qt::Key_Delete, Qt::ControlModifier); },
                               {"ana", "carla"},
                               data::dsBrowse,
                               2},
                      EditCase{"upper-case entry for a field tagged 1",
                               [](Grid& g) { g.table.Field("NOMBRE")->SetTag(1); },
                               [](Grid& g) {
                                 // Covers a letter outside ASCII, a blank and a digit: the letters
                                 // are raised and the rest stays as typed.
                                 g.Keys("ñu 2a");
                                 g.Key(Qt::Key_Down);
                               },
                               {"ÑU 2A", "beto", "carla"},
                               data::dsBrowse,
                               2},
                      EditCase{"OnKeyPress changes and swallows characters",
                               [](Grid& g) {
                                 // The character arrives by reference: changing it changes what is
                                 // typed, and a null QChar drops it. So a-a ends as oo.
                                 g.grid.OnKeyPress = [](QChar& c) {
                                   if (c == u'a') c = u'o';
                                   if (c == u'-') c = QChar();
                                 };
                               },
                               [](Grid& g) {
                                 g.Keys("a-a");
                                 g.Key(Qt::Key_Down);
                               },
                               {"oo", "beto", "carla"},
                               data::dsBrowse,
                               2},
                      EditCase{"OnKeyDown swallowing Down keeps the grid from appending",
                               [](Grid& g) {
                                 g.ds().Last();
                                 // Setting the key to 0 swallows it. On record 3 of 3, Down would
                                 // otherwise append a row, as in the case further up.
                                 g.grid.OnKeyDown = [&g](int& key, Qt::KeyboardModifiers) {
                                   if (key == Qt::Key_Down &&
                                       g.ds().RecNo() == g.ds().RecordCount())
                                     key = 0;
                                 };
                               },
                               [](Grid& g) { g.Key(Qt::Key_Down); },
                               {"ana", "beto", "carla"},
                               data::dsBrowse,
                               3},
                      EditCase{"without automatic edit typing does nothing",
                               [](Grid& g) { g.table.source.SetAutoEdit(false); },
                               [](Grid& g) {
                                 g.Keys("zz");
                                 // Automatic edit governs typing alone, so Down still moves to
                                 // record 2.
                                 g.Key(Qt::Key_Down);
                               },
                               {"ana", "beto", "carla"},
                               data::dsBrowse,
                               2},
                      EditCase{"a read-only grid neither edits nor appends",
                               [](Grid& g) {
                                 g.grid.SetReadOnly(true);
                                 g.ds().Last();
                               },
                               [](Grid& g) {
                                 g.Keys("zz");
                                 // On the last row Down would append in a writable grid, and here
                                 // it must leave the cursor on record 3.
                                 g.Key(Qt::Key_Down);
                                 g.Key(Qt::Key_Insert);
                               },
                               {"ana", "beto", "carla"},
                               data::dsBrowse,
                               3},
                      EditCase{"a read-only field is not edited",
                               [](Grid& g) { g.table.Field("NOMBRE")->SetReadOnly(true); },
                               [](Grid& g) { g.Keys("zz"); },
                               {"ana", "beto", "carla"},
                               data::dsBrowse,
                               1},
                      EditCase{"typing into an empty dataset inserts the first row",
                               [](Grid& g) { g.ds().EmptyDataSet(); },
                               [](Grid& g) {
                                 g.Keys("uno");
                                 EXPECT_EQ(g.ds().State(), data::dsInsert);
                                 // Writes the typed text into the field, still in insert state;
                                 // the Post that follows makes it record 1.
                                 g.Key(Qt::Key_Tab);
                                 g.ds().Post();
                               },
                               {"uno"},
                               data::dsBrowse,
                               1}));

// A post from elsewhere (the navigator) writes what is still being typed in the cell.
TEST(GridEditing, APostTakesTheCellBeingTyped) {
  Grid g;
  g.grid.SetSelectedField(g.table.Field("NOMBRE"));
  g.Keys("sol");
  ASSERT_EQ(g.ds().State(), data::dsEdit);
  // Called on the dataset while the cell editor is still open, so the grid has to hand over the
  // pending text before the record is stored.
  g.ds().Post();
  EXPECT_EQ(g.table.Column("NOMBRE"), QStringList({"sol", "beto", "carla"}));
  g.ds().Edit();
  g.Keys("mar");
  // Cancel has to discard the text in the open editor too, or mar could reach the field
  // afterwards.
  g.ds().Cancel();
  EXPECT_EQ(g.table.Column("NOMBRE"), QStringList({"sol", "beto", "carla"}));
  EXPECT_EQ(g.Text(0, 1), "sol");
}

// A value the field refuses is shown by the window and the row stays in edit.
TEST(GridEditing, ARefusedValueIsShownAndTheRowStays) {
  // Created before the grid, so that the message raised by the refused value finds its prompts in
  // place.
  testsupport::ScopedDialogs dialogs;
  Grid g;
  // Refuses codes above 100 by throwing, which happens as the grid writes the cell into the field.
  g.table.Field("COD")->OnValidate = [](data::TField& f) {
    if (f.AsInteger() > 100) throw rtl::EDatabaseError("Código fuera de rango");
  };
  g.grid.SetSelectedField(g.table.Field("COD"));
  // F2 opens the editor without typing anything. The keys then replace the old 1, since the text
  // ends as 500.
  g.Key(Qt::Key_F2);
  g.Keys("500");
  g.Key(Qt::Key_Down);
  ASSERT_EQ(dialogs->Prompts().size(), 1u);
  EXPECT_EQ(dialogs->Prompts()[0].text, "Código fuera de rango");
  // The move is abandoned when the field refuses the value: the row stays in edit on record 1, and
  // the code is still 1.
  EXPECT_EQ(g.ds().State(), data::dsEdit);
  EXPECT_EQ(g.ds().RecNo(), 1);
  EXPECT_EQ(g.table.Column("COD"), QStringList({"1", "2", "3"}));
  // The editor must still be open with the focus and the rejected text, so that the user can
  // correct it.
  auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
  ASSERT_NE(editor, nullptr);
  g.Keys("abc");  // letters are not typed into a number
  EXPECT_EQ(editor->text(), "500");
}

// Tab walks the columns and rows inside the grid, also with other controls in the window.
TEST(GridEditing, TabStaysInTheGrid) {
  // Declared before the window, so the data source outlives the grid that the window deletes.
  Table table;
  QWidget window;
  auto* grid = new TZentiaDBgrid(&window);
  // Gives Qt another control to pass the focus to; without it, Tab could seem to stay in the grid
  // for lack of a destination.
  auto* next = new QLineEdit(&window);
  grid->resize(500, 200);
  next->move(0, 210);
  grid->SetDataSource(&table.source);
  window.show();
  QApplication::setActiveWindow(&window);
  grid->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(grid->hasFocus());
  // Index 5 is the last but one of seven columns: the first Tab reaches 6, the second wraps to
  // column 0 of record 2, and Backtab returns to column 6 of record 1.
  grid->SetSelectedIndex(5);
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_TRUE(grid->hasFocus());
  EXPECT_EQ(grid->SelectedIndex(), 6);
  QTest::keyClick(grid, Qt::Key_Tab);
  EXPECT_EQ(grid->SelectedIndex(), 0);
  EXPECT_EQ(table.ds.RecNo(), 2);
  QTest::keyClick(grid, Qt::Key_Backtab);
  EXPECT_EQ(grid->SelectedIndex(), 6);
  EXPECT_EQ(table.ds.RecNo(), 1);
  EXPECT_TRUE(grid->hasFocus());
}

TEST(GridEvents, DoubleClickRunsOnDblClick) {
  Grid g;
  int clicks = 0;
  g.grid.OnDblClick = [&] { ++clicks; };
  // The rectangle is in viewport coordinates, which is why the click goes to the viewport and not
  // to the grid.
  const QRect cell = g.grid.visualRect(g.grid.model()->index(1, 1));
  QTest::mouseDClick(g.grid.viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(g.ds().State(), data::dsBrowse);  // a double click does not edit
}

TEST(GridEvents, TheWindowsPopupMenuAndANewLayout) {
  Grid g;
  QMenu menu;
  menu.addAction("Color Foco");
  g.grid.SetPopupMenu(&menu);
  QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(40, 40),
                          g.grid.mapToGlobal(QPoint(40, 40)));
  QApplication::sendEvent(g.grid.viewport(), &click);
  // Checked straight after the event, so the menu has to be shown without blocking until the user
  // chooses.
  EXPECT_TRUE(menu.isVisible());
  menu.hide();
  // Labels given after the open (the lookup window's titles) show after a new layout.
  const int before = g.grid.columnWidth(1);
  g.table.Field("NOMBRE")->SetDisplayLabel("Nombre completo del empleado");
  // A title follows its label by itself, but the width is worked out by the layout, so the longer
  // text needs this call to get a wider column.
  g.grid.RefreshLayout();
  EXPECT_EQ(g.grid.model()->headerData(1, Qt::Horizontal).toString(),
            "Nombre completo del empleado");
  EXPECT_GT(g.grid.columnWidth(1), before);
}

}  // namespace
