/*
 * Answers dialog requests from a queue, so the calling code runs without a user. Each queueing
 * method appends one entry with a single field set; a request goes through Take, which logs it and
 * removes the front entry, and the caller then reads the field its kind needs. An answer must
 * therefore be queued before its prompt appears, in prompt order. Progress windows bypass the
 * queue and write to a log shared with the object that reports the steps.
 */
#include "tests/support/ScriptedDialogs.h"

#include <QApplication>
#include <QDialog>
#include <QPrinter>
#include <algorithm>

namespace testsupport {

void ScriptedDialogs::Answer(int result) { answers_.push_back({.result = result}); }
void ScriptedDialogs::AnswerColor(const QColor& color) { answers_.push_back({.color = color}); }
void ScriptedDialogs::AnswerFile(const QString& path) { answers_.push_back({.path = path}); }
void ScriptedDialogs::AnswerFolder(const QString& path) { answers_.push_back({.path = path}); }
void ScriptedDialogs::AnswerPrinter(const QString& path) { answers_.push_back({.path = path}); }
void ScriptedDialogs::Drive(Driver driver) { answers_.push_back({.driver = std::move(driver)}); }
void ScriptedDialogs::Cancel() { answers_.push_back({.cancel = true}); }

int ScriptedDialogs::Unanswered() const {
  return int(
      std::count_if(prompts_.begin(), prompts_.end(), [](const Prompt& p) { return !p.answered; }));
}

QStringList ScriptedDialogs::Texts(Kind kind) const {
  QStringList texts;
  for (const Prompt& p : prompts_)
    if (p.kind == kind) texts << p.text;
  return texts;
}

void ScriptedDialogs::Clear() {
  answers_.clear();
  prompts_.clear();
  // Emptied in place because live RecordedProgress objects share this vector.
  progresses_->clear();
  cancelAt_.reset();
}

namespace {

class RecordedProgress : public kit::TProgress {
 public:
  RecordedProgress(std::shared_ptr<std::vector<ScriptedDialogs::Progress>> log, size_t index,
                   std::optional<int> cancelAt)
      : log_(std::move(log)), index_(index), cancelAt_(cancelAt) {}
  bool Step(int done) override {
    // After Clear the log can be shorter than this index; the step is then not recorded, but can
    // still cancel.
    if (index_ < log_->size()) (*log_)[index_].last = done;
    // With a cancel step of 3, Step(2) returns true, while Step(3), or a jump straight to Step(5),
    // returns false.
    return !(cancelAt_ && done >= *cancelAt_);
  }

 private:
  std::shared_ptr<std::vector<ScriptedDialogs::Progress>> log_;
  size_t index_;
  std::optional<int> cancelAt_;
};

}  // namespace

std::unique_ptr<kit::TProgress> ScriptedDialogs::StartProgress(QWidget*, const QString& caption,
                                                               const QString& text, int total) {
  progresses_->push_back({caption, text, total, -1});
  // The entry is passed by index because a later push_back may reallocate the vector and move it.
  auto progress = std::make_unique<RecordedProgress>(progresses_, progresses_->size() - 1,
                                                     cancelAt_);
  // The cancel step serves one window; the next runs uncancelled unless it is set again.
  cancelAt_.reset();
  return progress;
}

std::optional<ScriptedDialogs::Queued> ScriptedDialogs::Take(Prompt prompt) {
  // Must be read before the pop: with one answer queued, the deque is empty afterwards and the
  // prompt would be logged as unanswered.
  prompt.answered = !answers_.empty();
  prompts_.push_back(prompt);
  if (answers_.empty()) return std::nullopt;
  Queued next = std::move(answers_.front());
  answers_.pop_front();
  return next;
}

int ScriptedDialogs::MessageBox(QWidget*, const QString& text, const QString& caption,
                                unsigned flags) {
  const auto answer = Take({Kind::MessageBox, caption, text, flags});
  if (!answer || answer->cancel) return kit::IDCANCEL;
  return answer->result;
}

std::optional<QColor> ScriptedDialogs::ChooseColor(QWidget*, const QColor&) {
  const auto answer = Take({Kind::Color, QString(), QString()});
  // An entry queued with AnswerFile holds a default, invalid colour, so it counts as a cancel
  // here, though it is used up and logged as answered.
  if (!answer || answer->cancel || !answer->color.isValid()) return std::nullopt;
  return answer->color;
}

std::optional<QString> ScriptedDialogs::Path(Kind kind, const QString& title) {
  const auto answer = Take({kind, title, QString()});
  if (!answer || answer->cancel || answer->path.isEmpty()) return std::nullopt;
  return answer->path;
}

std::optional<QString> ScriptedDialogs::SaveFileName(QWidget*,
                                                     const kit::FileDialogOptions& options) {
  return Path(Kind::SaveFile, options.title);
}

std::optional<QString> ScriptedDialogs::OpenFileName(QWidget*,
                                                     const kit::FileDialogOptions& options) {
  return Path(Kind::OpenFile, options.title);
}

std::optional<QString> ScriptedDialogs::ChooseFolder(QWidget*, const QString& title,
                                                     const QString&) {
  return Path(Kind::Folder, title);
}

bool ScriptedDialogs::SetupPrinter(QWidget*, QPrinter& printer) {
  const auto answer = Take({Kind::Printer, printer.docName(), QString()});
  if (!answer || answer->cancel || answer->path.isEmpty()) return false;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(answer->path);
  return true;
}

int ScriptedDialogs::ShowModal(QDialog& dialog) {
  // The entry leaves the queue before the driver runs, so prompts raised by the driver take the
  // entries behind it.
  const auto answer = Take({Kind::Modal, dialog.windowTitle(), dialog.objectName()});
  if (!answer || answer->cancel || !answer->driver) return kit::mrCancel;
  dialog.show();
  // Delivers the events pending after show, so the driver meets a window that has handled them.
  QApplication::processEvents();
  const int result = answer->driver(dialog);
  dialog.hide();
  return result;
}

ScopedDialogs::ScopedDialogs()
    : dialogs_(std::make_shared<ScriptedDialogs>()), previous_(kit::CurrentDialogsShared()) {
  kit::SetUserDialogs(dialogs_);
}

ScopedDialogs::~ScopedDialogs() { kit::SetUserDialogs(std::move(previous_)); }

}  // namespace testsupport
