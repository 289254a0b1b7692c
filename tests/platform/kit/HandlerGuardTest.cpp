/*
 * Follows what happens when a signal handler bound with kit::Bind throws, and how the scope guards
 * for cursors and modal dialogs nest. Guard clicks a real button and looks at who received the
 * message: the window above the button if it is a TErrorHandler, otherwise a message box. The
 * cursor and modal tests use state shared by the whole application, so each one has to leave it as
 * it found it.
 */
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QPushButton>
#include <QSignalSpy>
#include <QWidget>
#include <stdexcept>

#include "platform/kit/Application.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "tests/support/ScriptedDialogs.h"

namespace {

using testsupport::ScopedDialogs;
using testsupport::ScriptedDialogs;

// A window that keeps the messages of the exceptions handed to it.
class Window : public QWidget, public kit::TErrorHandler {
 public:
  void HandleException(const std::exception& error) override {
    // The library's own exceptions carry their text as a QString; other ones offer only what(),
    // read here as UTF-8.
    const auto* e = dynamic_cast<const rtl::Exception*>(&error);
    handled << (e ? e->Message() : QString::fromUtf8(error.what()));
  }
  QStringList handled;
};

// What the handler throws, whether the button sits in a window that handles errors, and where the
// message should end up.
struct GuardCase {
  const char* name;
  std::function<void()> raise;
  bool withHandler;
  QStringList handled;  // what the window's handler received
  int messageBoxes;     // prompts shown instead
};

void PrintTo(const GuardCase& c, std::ostream* os) { *os << c.name; }

class Guard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guard, HandsTheExceptionToTheWindowRestoresTheCursorAndLetsAbortPass) {
  const GuardCase& c = GetParam();
  ScopedDialogs dialogs;
  kit::TApplication::Instance().SetTitle("Maestro de prueba");
  Window window;
  QWidget plain;
  // The parent decides who gets the exception, and it also owns the button. The plain widget
  // handles nothing, so with it the message box is the only way left.
  QPushButton* button = new QPushButton(c.withHandler ? static_cast<QWidget*>(&window) : &plain);
  bool ranAfter = false;
  kit::Bind(button, &QPushButton::clicked, button, [&] {
    // Unwinding destroys this guard, which accounts for its own cursor only. The extra cursor on
    // the next line has no owner, so the check for no override cursor passes only if Bind clears
    // that one as well.
    kit::TWaitCursor wait;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);  // one left behind by the handler
    c.raise();
    ranAfter = true;
  });

  button->click();

  // The exception ends the handler at the point of the throw; it is not resumed, and click()
  // returns normally.
  EXPECT_FALSE(ranAfter);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  EXPECT_EQ(window.handled, c.handled);
  // ASSERT, because front() on an empty list would be undefined.
  ASSERT_EQ(int(dialogs->Prompts().size()), c.messageBoxes);
  if (c.messageBoxes) {
    const ScriptedDialogs::Prompt& p = dialogs->Prompts().front();
    EXPECT_EQ(p.caption, "Maestro de prueba");
    EXPECT_EQ(p.text, "Dato no válido");
    EXPECT_EQ(p.flags, kit::MB_OK | kit::MB_ICONERROR);
  }
}

// Abort stops the handler without any message, with or without a handling window. The other
// exceptions reach the user exactly once, through the window or through the message box.
INSTANTIATE_TEST_SUITE_P(
    Cases, Guard,
    ::testing::Values(GuardCase{"RuntimeErrorToTheWindow",
                                [] { throw rtl::EConvertError("Dato no válido"); },
                                true,
                                {"Dato no válido"},
                                0},
                      GuardCase{"StandardErrorToTheWindow",
                                [] { throw std::runtime_error("sin memoria"); },
                                true,
                                {"sin memoria"},
                                0},
                      GuardCase{"AbortIsSilent", [] { rtl::Abort(); }, true, {}, 0},
                      GuardCase{"NoHandlerShowsAMessageBox",
                                [] { throw rtl::EDatabaseError("Dato no válido"); },
                                false,
                                {},
                                1},
                      GuardCase{"AbortIsSilentWithoutHandler", [] { rtl::Abort(); }, false, {}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Guard, PassesTheSignalsArguments) {
  Window window;
  QPushButton* button = new QPushButton(&window);
  button->setCheckable(true);
  QList<bool> seen;
  kit::Bind(button, &QPushButton::toggled, button, [&](bool on) { seen << on; });
  button->toggle();
  button->toggle();
  // Two toggles from the unchecked state give true, then false.
  EXPECT_EQ(seen, (QList<bool>{true, false}));
}

// A handler bound to a signal with arguments may take none of them.
TEST(Guard, AHandlerMayTakeNoneOfTheArguments) {
  Window window;
  QPushButton* button = new QPushButton(&window);
  button->setCheckable(true);
  int calls = 0;
  kit::Bind(button, &QPushButton::toggled, button, [&] { ++calls; });
  button->toggle();
  EXPECT_EQ(calls, 1);
}

// The ordinary cursor for a dialog in the middle of work: the cursors under it come back in
// their order, also when the scope ends by an exception; at the end of the outer scope none
// is left.
TEST(CursorScopes, NormalCursorPutsTheStackBackInOrder) {
  try {
    // Declared first and so destroyed last, after `wait`; it is left to remove the busy cursor set
    // on the next line, which no other guard owns.
    const kit::TCursorsRestoredAtEnd atEnd;
    QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const kit::TWaitCursor wait;
    try {
      const kit::TNormalCursor normal;
      EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
      // Leaves the scope of `normal` by an exception, so its destructor has to put the busy and
      // wait cursors back.
      throw rtl::Exception("sin sesión");
    } catch (const rtl::Exception&) {
    }
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    // The stack shows only its top, so the wait cursor is taken off by hand to look at the busy
    // one below it.
    QGuiApplication::restoreOverrideCursor();
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::BusyCursor);
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);  // the one `wait` takes down
    // Ends the outer scope by an exception as well, so atEnd is tested on that path too.
    throw rtl::Exception("fin");
  } catch (const rtl::Exception&) {
  }
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Modal, NestedInteractionsSignalOnlyTheOutermostBeginAndEnd) {
  ScopedDialogs dialogs;
  kit::TApplication& app = kit::TApplication::Instance();
  // The spies are attached before the first scope opens, otherwise the begin signal would be
  // missed.
  QSignalSpy begun(&app, &kit::TApplication::ModalBegin);
  QSignalSpy ended(&app, &kit::TApplication::ModalEnd);
  {
    kit::ModalScope outer;
    // The answer has to be queued before MessageBox opens, since that call does not return until
    // it has one.
    dialogs->Answer(kit::IDYES);
    EXPECT_EQ(kit::MessageBox(nullptr, "¿Seguro?", "Zentia", kit::MB_YESNO | kit::MB_ICONQUESTION),
              kit::IDYES);
    EXPECT_TRUE(app.InModal());
    // The message box has closed, but the outer scope is still open: no end signal yet, and
    // InModal stays true.
    EXPECT_EQ(ended.count(), 0);
  }
  EXPECT_EQ(begun.count(), 1);
  EXPECT_EQ(ended.count(), 1);
  EXPECT_FALSE(app.InModal());
}

// With no answer queued the message box returns IDCANCEL and the file prompt returns no name. Both
// are counted, which lets a test notice a prompt it did not expect.
TEST(Modal, AnUnansweredPromptIsCancelledAndCounted) {
  ScopedDialogs dialogs;
  EXPECT_EQ(kit::MessageBox(nullptr, "¿Seguro?", "Zentia", kit::MB_OKCANCEL), kit::IDCANCEL);
  EXPECT_FALSE(kit::SaveFileName(nullptr, {.title = "Exportar"}).has_value());
  EXPECT_EQ(dialogs->Unanswered(), 2);
}

}  // namespace
