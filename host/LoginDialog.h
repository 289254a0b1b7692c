#pragma once
// The menu's login: user, password, company and user type, for a start without them on the
// command line.

#include <QDialog>

#include "host/HostOptions.h"

class QComboBox;
class QLabel;
class QLineEdit;

namespace host {

class TLoginDialog : public QDialog {
  Q_OBJECT

 public:
  // Filled in from `opciones`; the password starts empty.
  explicit TLoginDialog(const THostOptions& opciones, QWidget* parent = nullptr);

  // What was entered, over the options given.
  THostOptions Opciones(const THostOptions& base) const;
  QString Clave() const;

  // Shows the server's answer to the last try above the fields (empty: none) and empties
  // the password for the next one.
  void SetMensaje(const QString& mensaje);
  QString Mensaje() const;

  // Closes the dialog only when user, password and company are given; otherwise says which
  // one is missing.
  void accept() override;

 private:
  QLabel* mensaje_;
  QLineEdit* usuario_;
  QLineEdit* clave_;
  QLineEdit* empresa_;
  QComboBox* tipo_;
};

}  // namespace host
