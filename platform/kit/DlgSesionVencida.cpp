/*
 * Asks for the password again while showing the user and server as fixed text. The dialog checks
 * no password itself: it closes with the typed text, which the caller reads through Clave, and
 * SetMensaje prepares it for another attempt with a new message. Accepting keeps the password and
 * any other way of finishing through done clears it.
 */
#include "platform/kit/DlgSesionVencida.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace kit {

namespace {

QLineEdit* Fijo(QWidget* parent, const char* name, const QString& texto) {
  auto* edit = new QLineEdit(texto, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->setReadOnly(true);
  // Without a focus policy the Tab key passes over these fields and reaches the password directly.
  edit->setFocusPolicy(Qt::NoFocus);
  return edit;
}

}  // namespace

TDlgSesionVencida::TDlgSesionVencida(QWidget* owner, const QString& usuario,
                                     const QString& servidor, const QString& mensaje)
    : QDialog(owner), mensaje_(new QLabel(this)), clave_(new QLineEdit(this)) {
  setObjectName(QStringLiteral("dlgSesionVencida"));
  setWindowTitle(QStringLiteral("Iniciar sesión nuevamente"));
  mensaje_->setObjectName(QStringLiteral("lblMensaje"));
  mensaje_->setWordWrap(true);
  mensaje_->setMinimumWidth(320);
  clave_->setObjectName(QStringLiteral("edtClave"));
  clave_->setEchoMode(QLineEdit::Password);

  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(mensaje_);
  auto* form = new QFormLayout;
  form->addRow(QStringLiteral("Usuario:"), Fijo(this, "edtUsuario", usuario));
  form->addRow(QStringLiteral("Servidor:"),
               Fijo(this, "edtServidor",
                    servidor.trimmed().isEmpty() ? QStringLiteral("Servidor local") : servidor));
  auto* etiquetaClave = new QLabel(QStringLiteral("&Clave:"), this);
  // The buddy makes the label's Alt+C shortcut move the focus to the password field.
  etiquetaClave->setBuddy(clave_);
  form->addRow(etiquetaClave, clave_);
  raiz->addLayout(form);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
  botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
  // accept is virtual, so this connection runs the override below and its empty-password test.
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  raiz->addWidget(botones);
  SetMensaje(mensaje);
}

QString TDlgSesionVencida::Clave() const { return clave_->text(); }

// Clearing the field makes the user type the password afresh for each message, the first one
// included.
void TDlgSesionVencida::SetMensaje(const QString& mensaje) {
  mensaje_->setText(mensaje);
  clave_->clear();
  clave_->setFocus();
}

QString TDlgSesionVencida::Mensaje() const { return mensaje_->text(); }

void TDlgSesionVencida::accept() {
  // An empty password keeps the dialog open. The text is not trimmed, so one made of spaces is
  // accepted.
  if (clave_->text().isEmpty()) {
    clave_->setFocus();
    return;
  }
  QDialog::accept();
}

void TDlgSesionVencida::done(int result) {
  // A cancelled dialog forgets what was typed.
  if (result != QDialog::Accepted) clave_->clear();
  QDialog::done(result);
}

}  // namespace kit
