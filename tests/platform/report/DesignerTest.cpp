// The designer: its changes as undo commands over the model, and a session driven through
// the window (toolbar, mouse on the drawing, panel, undo) whose design comes back to the
// caller.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGraphicsView>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform/report/designer/DesignDocument.h"
#include "platform/report/designer/DesignerWindow.h"
#include "platform/report/model/Fr3Storage.h"
#include "tests/platform/report/ReportFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace report::designer {
namespace {

// One Letter page with a header band and a data band, and no views on either, so any view found
// later was added by the test itself. MasterData1 is bound to QryDatos.
Report ListDesign() {
  Report r;
  r.dataSetNames << QStringLiteral("QryDatos");
  r.AddVariable(QStringLiteral(" Globales"), QStringLiteral("gStCodUsua"));
  Page page;
  page.name = QStringLiteral("Page1");
  page.SetPaper(kPaperLetter);
  Band header;
  header.kind = BandKind::PageHeader;
  header.name = QStringLiteral("PageHeader1");
  header.height = 40;
  Band master;
  master.kind = BandKind::MasterData;
  master.name = QStringLiteral("MasterData1");
  master.height = 20;
  master.top = 100;
  master.dataSetName = QStringLiteral("QryDatos");
  // Bands stand in the file in any order; the designer draws them in print order.
  page.bands.push_back(master);
  page.bands.push_back(header);
  r.pages.push_back(page);
  return r;
}

TEST(DesignDocument, EveryChangeIsOneUndoStepThatRestoresTheDesign) {
  DesignDocument doc(ListDesign());
  // A copy taken before the first change, to compare with the design once everything has been
  // undone.
  const Report original = doc.Design();
  // MasterData1 is stored first, so finding PageHeader1 in front shows that the list follows print
  // order and not storage order.
  ASSERT_EQ(doc.BandsInPrintOrder().front()->name, QStringLiteral("PageHeader1"));

  // The new memo's name is the dataset name followed by the field name, and later calls address
  // the memo by that name.
  const QString memo = doc.AddFieldMemo(QStringLiteral("MasterData1"), QStringLiteral("QryDatos"),
                                        QStringLiteral("COD_EMPL"), QPointF(10, 2));
  ASSERT_EQ(memo, QStringLiteral("QryDatosCOD_EMPL"));
  EXPECT_EQ(doc.FindView(memo)->text, QStringLiteral("[QryDatos.\"COD_EMPL\"]"));
  EXPECT_EQ(doc.BandOf(memo), QStringLiteral("MasterData1"));
  // A second drop of the same field gets a name of its own.
  EXPECT_EQ(doc.AddFieldMemo(QStringLiteral("MasterData1"), QStringLiteral("QryDatos"),
                             QStringLiteral("COD_EMPL"), QPointF(120, 2)),
            QStringLiteral("QryDatosCOD_EMPL1"));
  EXPECT_TRUE(doc.SetGeometry(memo, QRectF(30, 4, 50, 0)));
  EXPECT_EQ(doc.FindView(memo)->geometry, QRectF(30, 4, 50, 1)) << "a memo is at least one unit high";
  // Changes go through an edited copy handed to ChangeView, which makes the whole difference a
  // single undo step.
  View bold = *doc.FindView(memo);
  bold.font.bold = true;
  bold.name = QStringLiteral("PageHeader1");  // taken: the memo keeps its name
  EXPECT_TRUE(doc.ChangeView(memo, bold, QStringLiteral("Negrita")));
  EXPECT_TRUE(doc.FindView(memo)->font.bold);
  doc.SetOrientation(Orientation::Landscape);
  // Turning Letter paper exchanges its sides: the width goes from 215.9 to 279.4 mm.
  EXPECT_DOUBLE_EQ(doc.CurrentPage().paperWidth, 279.4);
  Band band = *doc.FindBand(QStringLiteral("MasterData1"));
  band.stretched = true;
  EXPECT_TRUE(doc.ChangeBand(QStringLiteral("MasterData1"), band, QStringLiteral("Se estira")));
  EXPECT_TRUE(doc.DeleteView(memo));
  EXPECT_FALSE(doc.DeleteView(memo)) << "a name that names nothing changes nothing";
  EXPECT_FALSE(doc.SetGeometry(QStringLiteral("Nada"), QRectF(0, 0, 5, 5)));
  const QString other = doc.AddVariableMemo(QStringLiteral("MasterData1"), QStringLiteral("gStCodUsua"), QPointF());
  EXPECT_EQ(doc.FindView(other)->text, QStringLiteral("[gStCodUsua]"));
  // The rectangle is the memo's place on the new band, and changing band and place together is one
  // step.
  EXPECT_TRUE(doc.MoveToBand(other, QStringLiteral("PageHeader1"), QRectF(5, 5, 60, 15)));
  EXPECT_EQ(doc.BandOf(other), QStringLiteral("PageHeader1"));
  // Nine accepted changes: two field memos, the geometry, the bold font, the orientation, the
  // band, the deletion, the variable memo and the move to the header. The two calls that returned
  // false add no step.
  EXPECT_EQ(doc.UndoStack().count(), 9);

  while (doc.UndoStack().canUndo()) doc.UndoStack().undo();
  EXPECT_TRUE(doc.Design().SameDesign(original));
  while (doc.UndoStack().canRedo()) doc.UndoStack().redo();
  // Redoing everything repeats the deletion as well, so the first memo is gone again while the
  // band keeps its stretch.
  EXPECT_EQ(doc.FindView(memo), nullptr);
  EXPECT_TRUE(doc.FindBand(QStringLiteral("MasterData1"))->stretched);
}

// A paper, orientation or margins leaving a page no room would save a design that does not
// load again: the change is refused with its reason, and nothing is added to undo.
TEST(DesignDocument, AChangeLeavingThePageNoRoomIsRefused) {
  DesignDocument doc(ListDesign());
  QStringList refusals;
  QObject::connect(&doc, &DesignDocument::Refused, [&](const QString& m) { refusals << m; });
  // Side margins of 110 + 110 = 220 mm exceed the 215.9 mm width of Letter paper.
  EXPECT_FALSE(doc.SetMargins(110, 10, 110, 10));
  // Accepted while the page is upright: 120 + 120 = 240 mm leaves 39.4 mm of the 279.4 mm height.
  // The two refusals that follow depend on these margins being in place.
  EXPECT_TRUE(doc.SetMargins(10, 120, 10, 120));
  EXPECT_FALSE(doc.SetOrientation(Orientation::Landscape)) << "240 mm of margins on 215.9 mm";
  // The width would do, with 100 - 20 = 80 mm left, but 240 mm of top and bottom margins do not
  // fit in a height of 200 mm.
  EXPECT_FALSE(doc.SetPaperSize(100, 200));
  // One message for each of the three refused calls; the accepted margins emit none and are the
  // single undo step counted below.
  EXPECT_EQ(refusals, QStringList(3, QStringLiteral("Los márgenes no dejan espacio para imprimir en el papel elegido.")));
  EXPECT_EQ(doc.UndoStack().count(), 1);
  EXPECT_NO_THROW(LoadFr3(SaveFr3(doc.Design())));
}

// Fires a window action by object name, as a toolbar click would, then lets pending events run so
// that the caller sees their effect. The ASSERT macros return from this helper only: a missing or
// disabled action is recorded as a failure, but the calling test goes on.
void Trigger(QWidget& window, const char* name) {
  QAction* action = window.findChild<QAction*>(QString::fromLatin1(name));
  ASSERT_NE(action, nullptr) << name;
  ASSERT_TRUE(action->isEnabled()) << name;
  action->trigger();
  QApplication::processEvents();
}

TEST(DesignerWindow, ASessionAddsAMemoMovesItUndoesTheMoveAndGivesTheDesignBack) {
  testsupport::ScopedDialogs dialogs;
  QString memo;
  QRectF placed, moved;
  // The handler runs inside DesignReport further down, while the designer is open. What it learns
  // goes into the captured locals, which are checked after the call returns.
  dialogs->Drive([&](QDialog& dialog) {
    // The cast is unchecked; it relies on the designer being the dialog this handler is given.
    auto& window = static_cast<DesignerWindow&>(dialog);
    // The selected band is where the toolbar's new memo lands, so it has to be chosen before the
    // action is triggered.
    window.Select(QStringLiteral("MasterData1"));
    Trigger(window, "actMemo");
    memo = window.Selected();
    EXPECT_EQ(window.Document().BandOf(memo), QStringLiteral("MasterData1"));
    placed = window.Document().FindView(memo)->geometry;

    // Dragged 40 pixels right and 5 down on the drawing (shown at one pixel per unit); the
    // press selects it.
    window.Select(QStringLiteral("MasterData1"));
    QApplication::processEvents();
    QWidget* viewport = window.Canvas()->viewport();
    // Taken from the drawing's own mapping after pending events have run, so the press hits the
    // memo where it is currently drawn.
    const QPoint grab = window.ViewportRect(memo).center();
    QTest::mousePress(viewport, Qt::LeftButton, {}, grab);
    QApplication::processEvents();  // as a real drag, the event loop runs between its events
    QTest::mouseMove(viewport, grab + QPoint(20, 2));
    // Both moves are offsets from the grab point and do not add up: the memo ends 40 right and 5
    // down, not 60 and 7.
    QTest::mouseMove(viewport, grab + QPoint(40, 5));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, grab + QPoint(40, 5));
    QApplication::processEvents();
    moved = window.Document().FindView(memo)->geometry;
    EXPECT_EQ(window.Selected(), memo);

    // The panel's text becomes the memo's text.
    auto* text = window.findChild<QPlainTextEdit*>(QStringLiteral("edtTexto"));
    text->setPlainText(QStringLiteral("Total: [COUNT(MasterData1)]"));
    Trigger(window, "actUndo");  // the typed text is committed first, then undone
    EXPECT_EQ(window.Document().FindView(memo)->text, QString());
    Trigger(window, "actUndo");  // the move
    EXPECT_EQ(window.Document().FindView(memo)->geometry, placed);

    // Dragged up onto the page header's strip, the memo moves onto that band.
    const QPoint from = window.ViewportRect(memo).topLeft() + QPoint(2, 2);
    const QPoint to = window.ViewportRect(QStringLiteral("PageHeader1")).topLeft() + QPoint(12, 12);
    QTest::mousePress(viewport, Qt::LeftButton, {}, from);
    QApplication::processEvents();
    QTest::mouseMove(viewport, to);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    EXPECT_EQ(window.Document().BandOf(memo), QStringLiteral("PageHeader1"));
    EXPECT_NEAR(window.Document().FindView(memo)->geometry.top(), placed.top() + 10, 1.5);
    // A single undo reverts both the change of band and the new position, which is why the memo is
    // later expected exactly at its first place.
    Trigger(window, "actUndo");
    EXPECT_EQ(window.Document().BandOf(memo), QStringLiteral("MasterData1"));
    window.accept();
    return kit::mrOk;
  });
  // The handler has to be queued by now, because this call does not return until the dialog has
  // closed.
  const std::optional<Report> result = DesignReport(nullptr, ListDesign());
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(moved, placed.translated(40, 5));
  const View* kept = result->FindView(memo);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(kept->geometry, placed);
  EXPECT_EQ(result->FindBand(QStringLiteral("MasterData1"))->views.size(), 1u);

  // Saved as a stored design and read back, the memo is where the undo left it.
  const Report reloaded = LoadFr3(SaveFr3(*result));
  const View* read = reloaded.FindView(memo);
  ASSERT_NE(read, nullptr);
  EXPECT_NEAR(read->geometry.left(), placed.left(), 0.01);
  EXPECT_NEAR(read->geometry.top(), placed.top(), 0.01);
  EXPECT_EQ(reloaded.FindBand(QStringLiteral("MasterData1"))->dataSetName, QStringLiteral("QryDatos"));
}

TEST(DesignerWindow, FieldsDropOnTheirBandAndThePagePanelTurnsThePage) {
  testsupport::ScopedDialogs dialogs;
  // The design receives only the raw pointer from get(), so rows must stay alive until
  // DesignReport has returned. Two columns and no records are enough, as only the field names
  // matter here.
  auto rows = report::testing::MakeRows({QStringLiteral("COD_EMPL"), QStringLiteral("NOM_EMPL")}, {});
  Report design = ListDesign();
  design.SetDataSet(QStringLiteral("QryDatos"), rows.get());
  dialogs->Drive([&](QDialog& dialog) {
    auto& window = static_cast<DesignerWindow&>(dialog);
    QWidget* viewport = window.Canvas()->viewport();
    const QPoint target = window.ViewportRect(QStringLiteral("MasterData1")).topLeft() + QPoint(30, 3);
    QMimeData mime;
    // The payload is three lines: the kind of item, the dataset and the field.
    mime.setData(QStringLiteral("application/x-zentia-report-data"), "field\nQryDatos\nNOM_EMPL");
    // The events are built by hand and sent straight to the viewport, which exercises the drop
    // without a real drag. The enter event comes first, as in a real one, and must be accepted.
    QDragEnterEvent enter(target, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(target, Qt::CopyAction, &mime, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &drop);
    QApplication::processEvents();
    EXPECT_EQ(window.Selected(), QStringLiteral("QryDatosNOM_EMPL"));

    // Colours through the colour chooser; a cancelled chooser changes nothing.
    dialogs->AnswerColor(QColor(200, 0, 0));
    window.findChild<QPushButton*>(QStringLiteral("btnColorFuente"))->click();
    dialogs->Cancel();
    window.findChild<QPushButton*>(QStringLiteral("btnColorFondo"))->click();
    dialogs->AnswerColor(QColor(Qt::yellow));
    window.findChild<QPushButton*>(QStringLiteral("btnColorFondo"))->click();
    QApplication::processEvents();
    // The drop, the text colour and the yellow fill make three steps; the cancelled chooser makes
    // none.
    EXPECT_EQ(window.Document().UndoStack().count(), 3);

    // The design as it stands, previewed from the designer.
    dialogs->Drive([](QDialog&) { return kit::mrCancel; });
    Trigger(window, "actPreview");
    EXPECT_EQ(dialogs->Texts(testsupport::ScriptedDialogs::Kind::Modal).last(), QStringLiteral("frmVistaPrevia"));

    window.Select(QString());  // the page
    auto* orientation = window.findChild<QComboBox*>(QStringLiteral("cmbOrientacion"));
    orientation->setCurrentIndex(1);
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the signal
    // is raised by hand.
    emit orientation->activated(1);
    window.accept();
    return kit::mrOk;
  });
  const std::optional<Report> result = DesignReport(nullptr, design);
  ASSERT_TRUE(result.has_value());
  const View* dropped = result->FindView(QStringLiteral("QryDatosNOM_EMPL"));
  ASSERT_NE(dropped, nullptr);
  EXPECT_EQ(dropped->dataField, QStringLiteral("NOM_EMPL"));
  EXPECT_EQ(dropped->font.color, QColor(200, 0, 0));
  EXPECT_EQ(dropped->fill, QColor(Qt::yellow));
  // The drop point was 30 pixels from the band's left edge, and the drawing shows one unit per
  // pixel.
  EXPECT_NEAR(dropped->geometry.left(), 30, 1.5);
  EXPECT_EQ(result->pages[0].orientation, Orientation::Landscape);
}

TEST(DesignerWindow, AStoredDesignGoesThroughUnchangedWhenNothingIsDone) {
  const Report stored = report::testing::StoredDesign(QStringLiteral("listado.fr3"));
  testsupport::ScopedDialogs dialogs;
  dialogs->Drive([&](QDialog& dialog) {
    auto& window = static_cast<DesignerWindow&>(dialog);
    // Every view and band shown in the panel in turn: showing is not changing.
    for (const Band& band : stored.pages[0].bands) {
      window.Select(band.name);
      for (const View& view : band.views) window.Select(view.name);
    }
    window.Select(QString());
    QApplication::processEvents();
    EXPECT_EQ(window.Document().UndoStack().count(), 0);
    // The Delete key on the drawing removes the selected view.
    window.Select(stored.pages[0].bands[0].views[0].name);
    window.Canvas()->setFocus();
    QTest::keyClick(window.Canvas(), Qt::Key_Delete);
    EXPECT_EQ(window.Document().UndoStack().count(), 1);
    Trigger(window, "actUndo");
    // The arrow keys nudge it, one undo step a press.
    const View first = stored.pages[0].bands[0].views[0];
    window.Select(first.name);
    QTest::keyClick(window.Canvas(), Qt::Key_Right);
    // With Shift the arrow resizes instead of moving: the height grows by 1, and the top left
    // corner keeps only the first press's step of 1 to the right.
    QTest::keyClick(window.Canvas(), Qt::Key_Down, Qt::ShiftModifier);
    const QRectF nudged = window.Document().FindView(first.name)->geometry;
    EXPECT_EQ(nudged.topLeft(), first.geometry.topLeft() + QPointF(1, 0));
    EXPECT_EQ(nudged.height(), first.geometry.height() + 1);
    // One undo for each key press, which brings the design back to what was stored before it is
    // accepted.
    Trigger(window, "actUndo");
    Trigger(window, "actUndo");
    window.accept();
    return kit::mrOk;
  });
  const std::optional<Report> result = DesignReport(nullptr, stored);
  ASSERT_TRUE(result.has_value());
  EXPECT_TRUE(result->SameDesign(stored));
  // Stricter than SameDesign alone: the saved output must match too, so selecting, deleting,
  // nudging and undoing may leave no trace in it.
  EXPECT_EQ(SaveFr3(*result), SaveFr3(stored));
}

TEST(DesignerWindow, CancellingWithChangesAsksAndGivesNothingBack) {
  testsupport::ScopedDialogs dialogs;
  dialogs->Drive([&](QDialog& dialog) {
    auto& window = static_cast<DesignerWindow&>(dialog);
    // Adds a line, so that there is a change to discard and closing has something to ask about.
    Trigger(window, "actLine");
    window.reject();  // answered no: the window stays
    EXPECT_TRUE(window.isVisible());
    window.reject();  // answered yes
    return dialog.result() == QDialog::Rejected ? kit::mrCancel : kit::mrOk;
  });
  // Used in the order queued: the first reject gets No and the second gets Yes. Both must be in
  // place before DesignReport opens the window.
  dialogs->Answer(kit::IDNO);
  dialogs->Answer(kit::IDYES);
  EXPECT_FALSE(DesignReport(nullptr, ListDesign()).has_value());
  const QString ask = QStringLiteral("¿Desea descartar los cambios realizados al diseño?");
  // The question appears twice, once for each reject, so answering No does not silence it the next
  // time.
  EXPECT_EQ(dialogs->Texts(testsupport::ScriptedDialogs::Kind::MessageBox), QStringList({ask, ask}));
}

}  // namespace
}  // namespace report::designer
