#pragma once
// TDlgSesionVencida: asks for the password again when the application server no longer
// knows the window's session. The user and the server are shown and cannot be changed (the
// window goes on as the same user on the same server); the message says why the dialog
// came up, and after a refused try what the server answered. The password lives only in the
// dialog's edit: a new message or a cancel empties it.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;

namespace kit {

class TDlgSesionVencida : public QDialog {
  Q_OBJECT

 public:
  // `servidor`: as the user knows it (empty: this computer's own server).
  TDlgSesionVencida(QWidget* owner, const QString& usuario, const QString& servidor,
                    const QString& mensaje);

  QString Clave() const;
  // Shows `mensaje` and empties the password for the next try.
  void SetMensaje(const QString& mensaje);
  QString Mensaje() const;

  // Closes with mrOk only when a password was typed.
  void accept() override;

 protected:
  void done(int result) override;

 private:
  QLabel* mensaje_;
  QLineEdit* clave_;
};

}  // namespace kit
