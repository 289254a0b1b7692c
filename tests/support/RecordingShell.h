#pragma once
// A shell that starts nothing: it records every call and answers with a set result.

#include <QString>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "platform/win/Shell.h"

namespace testsupport {

class RecordingShell : public win::Shell {
 public:
  enum class Kind { OpenDocument, StartProgram };
  struct Call {
    Kind kind;
    QString target;  // the document or the program
    QStringList arguments;
    bool operator==(const Call&) const = default;
  };

  bool OpenDocument(const QString& pathOrUrl) override {
    calls_.push_back({Kind::OpenDocument, pathOrUrl, {}});
    return result_;
  }
  bool StartProgram(const QString& program, const QStringList& arguments) override {
    calls_.push_back({Kind::StartProgram, program, arguments});
    return result_;
  }

  // What every call answers (true unless set).
  void setResult(bool result) { result_ = result; }
  // The calls so far, in order.
  const std::vector<Call>& calls() const { return calls_; }
  void clear() { calls_.clear(); }

 private:
  std::vector<Call> calls_;
  bool result_ = true;
};

// Installs a RecordingShell for one scope and puts the previous shell back after.
class ScopedShell {
 public:
  ScopedShell() : shell_(std::make_shared<RecordingShell>()), previous_(win::CurrentShellShared()) {
    win::SetShell(shell_);
  }
  ~ScopedShell() { win::SetShell(std::move(previous_)); }
  ScopedShell(const ScopedShell&) = delete;
  ScopedShell& operator=(const ScopedShell&) = delete;

  RecordingShell& shell() const { return *shell_; }
  RecordingShell* operator->() const { return shell_.get(); }

 private:
  std::shared_ptr<RecordingShell> shell_;
  std::shared_ptr<win::Shell> previous_;
};

}  // namespace testsupport
