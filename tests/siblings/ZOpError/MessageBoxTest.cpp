#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <thread>
#include <vector>

#include "tests/siblings/ZOpError/ErrorLibrary.h"

namespace {

using testsupport::ErrorObject;

// Closes every message box the library opens and keeps what it showed.
class BoxCloser {
 public:
  struct Seen {
    QString title, text;
    QWidget* owner;
    QMessageBox::Icon icon;
    Qt::TextFormat format;
  };

  BoxCloser() {
    QObject::connect(&timer_, &QTimer::timeout, [this] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      if (!box) return;
      seen.push_back(
          {box->windowTitle(), box->text(), box->parentWidget(), box->icon(), box->textFormat()});
      box->done(QMessageBox::Ok);
    });
    timer_.start(5);
  }
  // Lets events run until `count` boxes were seen (or five seconds passed).
  bool WaitFor(std::size_t count) {
    QElapsedTimer elapsed;
    elapsed.start();
    while (seen.size() < count && elapsed.elapsed() < 5000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return seen.size() >= count;
  }

  std::vector<Seen> seen;

 private:
  QTimer timer_;
};

struct OwnerCase {
  const char* name;
  std::function<void*(QWidget& window, QWidget& field)> handle;
  bool ownedByWindow;
};

void PrintTo(const OwnerCase& c, std::ostream* os) { *os << c.name; }

class LibraryBox : public testsupport::ErrorLibraryTest,
                   public ::testing::WithParamInterface<OwnerCase> {};

// Without a presenter the library shows a critical box itself, captioned with the title,
// its text plain (markup in a message is not interpreted), owned by the window the handle
// names; a handle that names no live widget is never used.
TEST_P(LibraryBox, ShowsAnErrorBoxOwnedByTheWindow) {
  const auto& c = GetParam();
  QWidget window;
  auto* field = new QLineEdit(&window);
  const ErrorObject object{u"EDatabaseError", u"Valor <b>no</b> válido", u"JPEREZ", u"ZZaRadid"};
  const ZOpErrorInfo info = object.Info();
  BoxCloser closer;
  lib.show(c.handle(window, *field), u"Descuentos Adicionales de Cuotas", u'D', 0, &info);

  ASSERT_EQ(closer.seen.size(), 1u);
  const auto& seen = closer.seen[0];
  EXPECT_EQ(seen.title, QStringLiteral("Descuentos Adicionales de Cuotas"));
  EXPECT_EQ(seen.text, QStringLiteral("Error de base de datos (D)\n\nValor <b>no</b> válido"));
  EXPECT_EQ(seen.icon, QMessageBox::Critical);
  EXPECT_EQ(seen.format, Qt::PlainText);
  EXPECT_EQ(seen.owner, c.ownedByWindow ? &window : nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Table, LibraryBox,
    ::testing::Values(OwnerCase{"widget_pointer",
                                [](QWidget&, QWidget& field) -> void* { return &field; }, true},
                      OwnerCase{"window_id",
                                [](QWidget& window, QWidget&) -> void* {
                                  return reinterpret_cast<void*>(window.winId());
                                },
                                true},
                      OwnerCase{"null", [](QWidget&, QWidget&) -> void* { return nullptr; }, false},
                      OwnerCase{"not_a_widget",
                                [](QWidget&, QWidget&) -> void* {
                                  static int notAWidget = 0;
                                  return &notAWidget;
                                },
                                false},
                      OwnerCase{"deleted_widget",
                                [](QWidget&, QWidget&) -> void* {
                                  auto* gone = new QWidget;
                                  delete gone;
                                  return gone;
                                },
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

class LibraryBoxFromThread : public testsupport::ErrorLibraryTest {};

// From another thread the box is queued to the application's thread: the caller is not
// held, and the box appears once that thread runs its events.
TEST_F(LibraryBoxFromThread, QueuesTheBoxToTheApplicationThread) {
  QWidget window;
  const ErrorObject object{u"Exception", u"Fallo en segundo plano", u"JPEREZ", u"ZZaRadid"};
  BoxCloser closer;
  std::thread worker([&] {
    const ZOpErrorInfo info = object.Info();
    lib.show(&window, u"Zentia", u'X', 0, &info);
  });
  worker.join();
  EXPECT_TRUE(closer.seen.empty());
  ASSERT_TRUE(closer.WaitFor(1));
  EXPECT_EQ(closer.seen[0].text,
            QStringLiteral("Error de la aplicación (X)\n\nFallo en segundo plano"));
  EXPECT_EQ(closer.seen[0].owner, &window);
}

}  // namespace
