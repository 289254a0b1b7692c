#pragma once
// The module's application object: its title (the caption of message boxes that name no
// window) and the modal events that windows listen to in order to disable themselves while
// a modal window is up.

#include <QObject>
#include <QString>

namespace kit {

class TApplication : public QObject {
  Q_OBJECT

 public:
  // The one application object of the module.
  static TApplication& Instance();

  const QString& Title() const { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // Called around every modal interaction (nested ones too); the signals fire only at the
  // outermost begin and end.
  void BeginModal();
  void EndModal();
  bool InModal() const { return modalDepth_ > 0; }

 signals:
  void ModalBegin();
  void ModalEnd();

 private:
  TApplication() = default;
  QString title_ = QStringLiteral("Zentia");
  int modalDepth_ = 0;
};

// Marks one modal interaction for the length of a scope.
class ModalScope {
 public:
  ModalScope() { TApplication::Instance().BeginModal(); }
  ~ModalScope() { TApplication::Instance().EndModal(); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
};

}  // namespace kit
