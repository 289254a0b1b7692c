#pragma once
// For runs nobody watches (--screenshot): a message box that the menu or the module shows
// is written to standard error and closed with its escape answer, so the run never waits for
// a user who is not there.

#include <QObject>
#include <QStringList>
#include <QTimer>

namespace host {

class TAvisosDesatendidos : public QObject {
  Q_OBJECT

 public:
  explicit TAvisosDesatendidos(QObject* parent = nullptr);

  // Watches from now on, also inside the modal loops of the boxes themselves.
  void Vigilar();
  // The texts of the boxes closed so far, in order.
  const QStringList& Avisos() const { return avisos_; }

 private:
  void Revisar();

  QTimer vigia_;
  QStringList avisos_;
};

}  // namespace host
