// The preview window over a prepared list: zoom, going through pages, search with its mark,
// the outline, printing through the print dialog, exports, prepared reports saved and
// opened, and page setup preparing the design again. Dialogs are scripted; printed and
// exported files are read back with pdftotext and pdfinfo.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "platform/report/layout/PreRenderer.h"
#include "platform/report/model/Fr3Storage.h"
#include "platform/report/preview/PageSetupDialog.h"
#include "platform/report/preview/PreparedFile.h"
#include "platform/report/preview/PreviewWindow.h"
#include "tests/platform/report/PdfReader.h"
#include "tests/platform/report/ReportFixture.h"
#include "tests/support/ScriptedDialogs.h"

namespace report::preview {
namespace {

using Kind = testsupport::ScriptedDialogs::Kind;

// Drives a real preview window over listado.fr3 filled with 100 rows. Each test triggers the
// window's named actions and reads the outcome from Prepared, Scale, CurrentPage and Match, or
// from the files written. A dialog opens inside the action that asks for it, so its answer has to
// be scripted before Trigger is called. The scripted dialogs also record what was shown, and the
// tests check that record afterwards.
class Preview : public ::testing::Test {
 protected:
  void SetUp() override {
    design = report::testing::StoredDesign(QStringLiteral("listado.fr3"));
    data = report::testing::MakeRows({QStringLiteral("NOMBRE"), QStringLiteral("VALOR")}, report::testing::EmployeeRows(100));
    // Only a raw pointer is handed over; the data member keeps the ownership and has to live as
    // long as the design prints from it.
    design.SetDataSet(QStringLiteral("Qry"), data.get());
    window = std::make_unique<PreviewWindow>(design);
    window->resize(900, 700);
    window->show();
    // Pending show and layout events run here, so the viewport has its real size before a test
    // compares it with the page.
    QApplication::processEvents();
  }
  // A missing action ends this helper only, since ASSERT returns from the function it stands in;
  // the test is marked failed but goes on with its next line.
  void Trigger(const char* name) {
    QAction* action = window->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_NE(action, nullptr) << name;
    action->trigger();
    QApplication::processEvents();
  }
  int ViewportWidth() const { return window->findChild<QScrollArea*>()->viewport()->width(); }

  testsupport::ScopedDialogs dialogs;
  Report design;
  std::unique_ptr<data::TClientDataSet> data;
  // Declared after dialogs, design and data, and so destroyed before them: the window never
  // outlives the rows or the scripted dialogs.
  std::unique_ptr<PreviewWindow> window;
  QTemporaryDir dir;
};

TEST_F(Preview, ZoomsToThePageWidthTheWholePageOrAPercentage) {
  ASSERT_EQ(window->Prepared().pages.size(), 3u);
  const double pageWidth = window->Prepared().pages[0].width;
  EXPECT_EQ(window->Zoom(), ZoomMode::PageWidth);
  EXPECT_LE(pageWidth * window->Scale(), ViewportWidth());
  // The scaled page has to fill the viewport but for less than 60 pixels: in a viewport of 800 its
  // width lies above 740 and up to 800.
  EXPECT_GT(pageWidth * window->Scale(), ViewportWidth() - 60);

  Trigger("actZoomPage");
  const double pageHeight = window->Prepared().pages[0].height;
  EXPECT_LE(pageHeight * window->Scale(), window->findChild<QScrollArea*>()->viewport()->height());

  auto* zoom = window->findChild<QComboBox*>(QStringLiteral("cmbZoom"));
  zoom->setCurrentText(QStringLiteral("200%"));
  // QComboBox sends textActivated only for a choice made by the user, not for setCurrentText, so
  // the test sends it itself.
  emit zoom->textActivated(QStringLiteral("200%"));
  EXPECT_EQ(window->Zoom(), ZoomMode::Percent);
  // The percentage is relative to 96 dots an inch: 200% gives a scale of 2.0 at 96 DPI and 3.0 at
  // 144 DPI.
  EXPECT_NEAR(window->Scale(), 2.0 * window->logicalDpiX() / 96.0, 1e-9);
}

TEST_F(Preview, GoesThroughThePagesAndTheOutline) {
  Trigger("actLast");
  // Pages count from 0, so the last of three is 2.
  EXPECT_EQ(window->CurrentPage(), 2);
  Trigger("actPrior");
  EXPECT_EQ(window->CurrentPage(), 1);
  Trigger("actFirst");
  EXPECT_EQ(window->CurrentPage(), 0);
  // A design without outline entries lists its pages.
  auto* outline = window->findChild<QTreeWidget*>();
  EXPECT_FALSE(outline->isVisible());
  Trigger("actOutline");
  EXPECT_TRUE(outline->isVisible());
  // An ASSERT, because topLevelItem(2) is null when there are fewer entries and the next lines use
  // it.
  ASSERT_EQ(outline->topLevelItemCount(), 3);
  EXPECT_EQ(outline->topLevelItem(2)->text(0), QStringLiteral("Página 3"));
  // The page shown is still 0 from actFirst, so reaching page 2 can only come from this click.
  emit outline->itemClicked(outline->topLevelItem(2), 0);
  EXPECT_EQ(window->CurrentPage(), 2);
}

TEST_F(Preview, SearchMarksEachMatchInTurnAndSaysWhenThereIsNoMore) {
  // The row reads "Empleado 50": finding it in lower case shows that the search ignores case.
  EXPECT_TRUE(window->Find(QStringLiteral("empleado 50")));
  ASSERT_TRUE(window->Match().has_value());
  EXPECT_EQ(window->Match()->first, 1);
  EXPECT_EQ(window->CurrentPage(), 1) << "the match is scrolled to";
  // "Empleado 1", then "Empleado 10".."19" and "Empleado 100" follow on.
  EXPECT_TRUE(window->Find(QStringLiteral("Empleado 1")));
  // A new text starts from the beginning and not from the last match, which was on page 1.
  EXPECT_EQ(window->Match()->first, 0);
  // Starts at 1 for the match just found; the loop adds the others: 1 + 10 + 1 = 12.
  int matches = 1;
  while (window->Find(QStringLiteral("Empleado 1"))) ++matches;
  EXPECT_EQ(matches, 12);
  // The search that fails ends the loop instead of wrapping round to page 0, and it clears the
  // mark.
  EXPECT_FALSE(window->Match().has_value());

  dialogs->Answer(kit::IDOK);
  window->findChild<QLineEdit*>(QStringLiteral("edtBuscar"))->setText(QStringLiteral("Ninguno"));
  Trigger("actFind");
  // Exactly one text also shows that the failed Find in the loop opened no message; the message
  // comes from the action.
  EXPECT_EQ(dialogs->Texts(Kind::MessageBox), QStringList(QStringLiteral("No se encontró el texto «Ninguno».")));
}

TEST_F(Preview, PrintsThroughThePrintDialog) {
  const QString pdf = dir.filePath(QStringLiteral("impreso.pdf"));
  // The scripted print dialog sends the output to this file, which makes the printed pages
  // readable.
  dialogs->AnswerPrinter(pdf);
  Trigger("actPrint");
  EXPECT_EQ(report::testing::PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
  const QString text = report::testing::PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Página 3 de 3")));
  EXPECT_TRUE(text.contains(QStringLiteral("Empleado 100")));

  // Cancelled: nothing printed.
  QFile::remove(pdf);
  dialogs->Cancel();
  Trigger("actPrint");
  // The first run's file was removed above, so a file here could only come from the cancelled run.
  EXPECT_FALSE(QFile::exists(pdf));
  // Two entries: the dialog opened for the cancelled print as well.
  EXPECT_EQ(dialogs->Texts(Kind::Printer).size(), 2);
}

TEST_F(Preview, ExportsToPdfAndWordAndSavesAndOpensPreparedReports) {
  // A target that cannot be written is told and the preview goes on.
  dialogs->AnswerFile(dir.filePath(QStringLiteral("no-existe/listado.pdf")));
  dialogs->Answer(kit::IDOK);
  Trigger("actPdf");
  ASSERT_EQ(dialogs->Texts(Kind::MessageBox).size(), 1);
  EXPECT_TRUE(dialogs->Texts(Kind::MessageBox)[0].startsWith(QStringLiteral("No fue posible escribir el archivo PDF")));
  // Forgets the message recorded so far; the count of one after opening the damaged file depends
  // on it.
  dialogs->Clear();

  const QString pdf = dir.filePath(QStringLiteral("listado.pdf"));
  dialogs->AnswerFile(pdf);
  Trigger("actPdf");
  EXPECT_EQ(report::testing::PdfInfo(pdf, QStringLiteral("Pages")), QStringLiteral("3"));
  EXPECT_TRUE(report::testing::PdfText(pdf).contains(QStringLiteral("Empleado 44")));

  const QString docx = dir.filePath(QStringLiteral("listado.docx"));
  dialogs->AnswerFile(docx);
  Trigger("actDocx");
  EXPECT_TRUE(QFile::exists(docx));

  const QString saved = dir.filePath(QStringLiteral("listado.zpr"));
  dialogs->AnswerFile(saved);
  Trigger("actSave");
  ASSERT_TRUE(QFile::exists(saved));

  // A damaged file is refused with its message and the pages shown stay.
  const QString broken = dir.filePath(QStringLiteral("roto.zpr"));
  QFile out(broken);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The length is given because the bytes hold zeros: without it QByteArray would stop at the
  // first one and keep 5 bytes instead of 8.
  out.write(QByteArray("ZPRP\x01\0\0\0", 8));
  // Closing flushes the bytes to disk before the window reads the file.
  out.close();
  dialogs->AnswerFile(broken);
  dialogs->Answer(kit::IDOK);
  Trigger("actOpen");
  ASSERT_EQ(dialogs->Texts(Kind::MessageBox).size(), 1);
  EXPECT_TRUE(dialogs->Texts(Kind::MessageBox)[0].startsWith(QStringLiteral("El archivo «")));
  EXPECT_EQ(window->Prepared().pages.size(), 3u);

  // The saved pages open as they were, and page setup is no longer offered (a file holds
  // pages, not the design).
  dialogs->AnswerFile(saved);
  Trigger("actOpen");
  EXPECT_EQ(window->Prepared().pages.size(), 3u);
  // The text of the pages travels in the file, so a reopened report can still be searched.
  EXPECT_TRUE(window->Find(QStringLiteral("Empleado 88")));
  EXPECT_FALSE(window->findChild<QAction*>(QStringLiteral("actPageSetup"))->isEnabled());
}

TEST_F(Preview, PageSetupPreparesTheDesignAgainOnTheNewPaper) {
  dialogs->Drive([](QDialog& dialog) {
    // The cast is unchecked: it holds only while page setup is the one dialog that this action
    // opens.
    auto& setup = static_cast<PageSetupDialog&>(dialog);
    setup.orientation->setCurrentIndex(1);
    // Looked up by the paper's value, so the order of the list may change; the orientation above
    // is chosen by its position.
    setup.paper->setCurrentIndex(setup.paper->findData(kPaperA4));
    return kit::mrOk;
  });
  Trigger("actPageSetup");
  const PreparedReport& prepared = window->Prepared();
  EXPECT_EQ(prepared.orientation, Orientation::Landscape);
  ASSERT_FALSE(prepared.pages.empty());
  // A4 measures 210 by 297 mm; turned to landscape, the 297 becomes the width.
  EXPECT_NEAR(UnitsToMm(prepared.pages[0].width), 297.0, 0.1);
  EXPECT_NEAR(UnitsToMm(prepared.pages[0].height), 210.0, 0.1);
  EXPECT_GT(prepared.pages.size(), 3u) << "a landscape page holds fewer rows";
}

TEST_F(Preview, PageSetupWithMarginsLeavingNoRoomIsRefusedWithItsMessage) {
  dialogs->Drive([](QDialog& dialog) {
    auto& setup = static_cast<PageSetupDialog&>(dialog);
    setup.margins[0]->setValue(120);
    // The two margins add up to 240, more than the 215.9 width of the letter page, so nothing is
    // left to print on.
    setup.margins[2]->setValue(120);
    return kit::mrOk;
  });
  Trigger("actPageSetup");
  EXPECT_EQ(dialogs->Texts(Kind::MessageBox),
            QStringList{QStringLiteral("Los márgenes no dejan espacio para imprimir en el papel elegido.")});
  EXPECT_EQ(window->Prepared().pages.size(), 3u) << "the report stays as it was";
}

TEST_F(Preview, PageSetupCancelledWhilePreparingKeepsThePagesShown) {
  dialogs->Drive([](QDialog& dialog) {
    static_cast<PageSetupDialog&>(dialog).orientation->setCurrentIndex(1);
    return kit::mrOk;
  });
  // Has to be set before the action, since the whole preparation runs inside Trigger.
  dialogs->CancelProgressAt(50);
  Trigger("actPageSetup");
  ASSERT_EQ(dialogs->Progresses().size(), 1u);
  EXPECT_EQ(dialogs->Progresses()[0].last, 50);
  // The cancel drops the new orientation together with the new pages: the window never holds the
  // setup of one report with the pages of another.
  EXPECT_EQ(window->Prepared().orientation, Orientation::Portrait);
  EXPECT_EQ(window->Prepared().pages.size(), 3u);
  EXPECT_TRUE(dialogs->Texts(Kind::MessageBox).isEmpty());
}

// ShowPreview prepares with a progress window over the rows (the list's [TOTALPAGES#] lays
// its 100 rows out twice); a cancel there shows no window.
TEST_F(Preview, ShowPreviewTellsTheRowsAndACancelShowsNothing) {
  // Answers the modal preview at once, which lets ShowPreview return.
  dialogs->Drive([](QDialog&) { return kit::mrCancel; });
  ShowPreview(nullptr, design);
  ASSERT_EQ(dialogs->Progresses().size(), 1u);
  EXPECT_EQ(dialogs->Progresses()[0].total, 200);
  EXPECT_EQ(dialogs->Progresses()[0].last, 200);
  // The fixture's own window was opened with show and is not modal, so only the one from
  // ShowPreview is listed.
  EXPECT_EQ(dialogs->Texts(Kind::Modal), QStringList(QStringLiteral("frmVistaPrevia")));

  // Without this the first run's preview would still be listed, and the check for no prompts would
  // fail.
  dialogs->Clear();
  dialogs->CancelProgressAt(30);
  ShowPreview(nullptr, design);
  // The progress is told in steps and not row by row: a cancel asked for at 30 stops at 50, the
  // next value told.
  EXPECT_EQ(dialogs->Progresses().back().last, 50);
  EXPECT_TRUE(dialogs->Prompts().empty()) << "no preview and no message";
}

TEST(PreviewHook, TheOwnerAdjustsTheWindowBeforeItShows) {
  testsupport::ScopedDialogs dialogs;
  Report empty;
  empty.pages.emplace_back();
  QString caption;
  Qt::WindowFlags flags;
  // Runs while the dialog is open and copies its title and flags, so the checks below need no
  // window.
  dialogs->Drive([&](QDialog& dialog) {
    caption = dialog.windowTitle();
    flags = dialog.windowFlags();
    return kit::mrCancel;
  });
  // The hook receives the window before it is shown: what it sets is already there when the
  // scripted dialog looks.
  ShowPreview(nullptr, empty, [](PreviewWindow& w) {
    w.setWindowTitle(QStringLiteral("Zentia"));
    w.SetCloseBoxOnly();
  });
  EXPECT_EQ(caption, QStringLiteral("Zentia"));
  EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);
  EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
}

}  // namespace
}  // namespace report::preview
