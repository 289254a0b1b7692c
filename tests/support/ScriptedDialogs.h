#pragma once
// The dialogs seam for tests: every prompt is recorded, and each one takes the next answer
// queued by the test. A modal window is shown (offscreen), handed to the test's driver, which
// may fill and press its controls, and closed with the driver's result. A prompt with no
// answer queued is recorded as unanswered and cancelled.

#include <QColor>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/kit/UserDialogs.h"

class QDialog;

namespace testsupport {

class ScriptedDialogs : public kit::TUserDialogs {
 public:
  enum class Kind { MessageBox, Color, SaveFile, OpenFile, Folder, Printer, Modal };
  struct Prompt {
    Kind kind;
    QString caption;  // message box caption, dialog title or window title
    QString text;     // message box text; the window's objectName for Modal
    unsigned flags = 0;
    bool answered = true;
  };
  // Drives a modal window and returns its modal result.
  using Driver = std::function<int(QDialog&)>;

  // Queues the answers, taken in order by the prompts of any kind.
  void Answer(int messageBoxResult);
  void AnswerColor(const QColor& color);
  void AnswerFile(const QString& path);
  void AnswerFolder(const QString& path);
  // The print dialog accepted with the printer writing a PDF file at `path`.
  void AnswerPrinter(const QString& path);
  void Drive(Driver driver);
  // Queues a cancel for a chooser, IDCANCEL for a message box, mrCancel for a window.
  void Cancel();

  const std::vector<Prompt>& Prompts() const { return prompts_; }
  // The texts of the prompts of `kind` so far, in order (a modal window's is its objectName).
  QStringList Texts(Kind kind) const;
  // The prompts that found no answer queued.
  int Unanswered() const;
  // Answers still queued.
  int Pending() const { return int(answers_.size()); }
  void Clear();

  int MessageBox(QWidget* owner, const QString& text, const QString& caption,
                 unsigned flags) override;
  std::optional<QColor> ChooseColor(QWidget* owner, const QColor& initial) override;
  std::optional<QString> SaveFileName(QWidget* owner,
                                      const kit::FileDialogOptions& options) override;
  std::optional<QString> OpenFileName(QWidget* owner,
                                      const kit::FileDialogOptions& options) override;
  std::optional<QString> ChooseFolder(QWidget* owner, const QString& title,
                                      const QString& folder) override;
  bool SetupPrinter(QWidget* owner, QPrinter& printer) override;
  int ShowModal(QDialog& dialog) override;

  // Progress windows are recorded apart from the prompts (they ask nothing): caption, text,
  // total and the last step shown. After CancelProgressAt(n) the next progress window is
  // cancelled at its first step of n or more.
  struct Progress {
    QString caption, text;
    int total = 0;
    int last = -1;
  };
  void CancelProgressAt(int step) { cancelAt_ = step; }
  const std::vector<Progress>& Progresses() const { return *progresses_; }
  std::unique_ptr<kit::TProgress> StartProgress(QWidget* owner, const QString& caption,
                                                const QString& text, int total) override;

 private:
  struct Queued {
    bool cancel = false;
    int result = 0;
    QColor color;
    QString path;
    Driver driver;
  };
  // The next answer, recorded with `prompt`; nothing when none is queued.
  std::optional<Queued> Take(Prompt prompt);
  std::optional<QString> Path(Kind kind, const QString& title);

  std::deque<Queued> answers_;
  std::vector<Prompt> prompts_;
  std::shared_ptr<std::vector<Progress>> progresses_ = std::make_shared<std::vector<Progress>>();
  std::optional<int> cancelAt_;
};

// Installs ScriptedDialogs for one scope and puts the previous dialogs back after.
class ScopedDialogs {
 public:
  ScopedDialogs();
  ~ScopedDialogs();
  ScopedDialogs(const ScopedDialogs&) = delete;
  ScopedDialogs& operator=(const ScopedDialogs&) = delete;

  ScriptedDialogs& dialogs() const { return *dialogs_; }
  ScriptedDialogs* operator->() const { return dialogs_.get(); }

 private:
  std::shared_ptr<ScriptedDialogs> dialogs_;
  std::shared_ptr<kit::TUserDialogs> previous_;
};

}  // namespace testsupport
