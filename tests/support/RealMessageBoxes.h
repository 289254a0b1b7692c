#pragma once
// Answers the real message boxes a piece of code shows while it runs, for code that cannot
// reach the scripted dialogs (a shared object with its own copy of the kit, the menu's own
// boxes): a timer reads each modal QMessageBox, records its text and closes it with OK.

#include <QApplication>
#include <QMessageBox>
#include <QStringList>
#include <QTimer>
#include <functional>

namespace testsupport {

// Runs `action` and answers every message box it shows with `answer`; gives their texts in
// order.
inline QStringList AnswerMessageBoxes(const std::function<void()>& action,
                                      QMessageBox::StandardButton answer = QMessageBox::Ok) {
  QStringList texts;
  QTimer watcher;
  QObject::connect(&watcher, &QTimer::timeout, [&texts, answer] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      texts << box->text();
      box->done(answer);
    }
  });
  watcher.start(10);
  action();
  return texts;
}

}  // namespace testsupport
