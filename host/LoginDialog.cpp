/*
 * Asks for the login values and holds them in its fields until the caller reads them. The caller
 * runs the dialog and, once it is accepted, takes the result from Opciones and Clave. For a new
 * try after a refusal, SetMensaje is called before the dialog is run.
 */
#include "host/LoginDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>

namespace host {

TLoginDialog::TLoginDialog(const THostOptions& opciones, QWidget* parent)
    : QDialog(parent),
      mensaje_(new QLabel(this)),
      usuario_(new QLineEdit(opciones.usuario, this)),
      clave_(new QLineEdit(this)),
      empresa_(new QLineEdit(opciones.empresa, this)),
      tipo_(new QComboBox(this)) {
  setObjectName(QStringLiteral("dlgIngreso"));
  setWindowTitle(QStringLiteral("Zentia - Ingreso"));
  usuario_->setObjectName(QStringLiteral("edtUsuario"));
  clave_->setObjectName(QStringLiteral("edtClave"));
  clave_->setEchoMode(QLineEdit::Password);
  empresa_->setObjectName(QStringLiteral("edtEmpresa"));
  // Limits typing to 0 to 32767: the last digit of 40000 is not taken.
  empresa_->setValidator(new QIntValidator(0, 32767, empresa_));
  tipo_->setObjectName(QStringLiteral("cmbTipo"));
  // The letter is kept as the item's data, and Opciones reads that instead of the visible text.
  tipo_->addItem(QStringLiteral("C - Derechos del usuario"), QStringLiteral("C"));
  tipo_->addItem(QStringLiteral("D - Todos los derechos sobre registros"), QStringLiteral("D"));
  tipo_->addItem(QStringLiteral("A - Auditor"), QStringLiteral("A"));
  // With no type given findData answers -1 and the first item, "C", stays selected.
  if (const int i = tipo_->findData(opciones.tipo); i >= 0) tipo_->setCurrentIndex(i);

  mensaje_->setObjectName(QStringLiteral("lblMensaje"));
  mensaje_->setWordWrap(true);
  mensaje_->hide();
  auto* form = new QFormLayout(this);
  form->addRow(mensaje_);
  form->addRow(QStringLiteral("&Usuario:"), usuario_);
  form->addRow(QStringLiteral("&Clave:"), clave_);
  form->addRow(QStringLiteral("&Empresa:"), empresa_);
  form->addRow(QStringLiteral("&Tipo de usuario:"), tipo_);
  auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  // accept is virtual, so the button runs the check in TLoginDialog::accept.
  connect(botones, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
  form->addRow(botones);
  (opciones.usuario.isEmpty() ? usuario_ : clave_)->setFocus();
}

// Starting from `base` keeps what the dialog does not ask for, such as the module, server and
// condition.
THostOptions TLoginDialog::Opciones(const THostOptions& base) const {
  THostOptions o = base;
  o.usuario = usuario_->text().trimmed();
  o.empresa = empresa_->text().trimmed();
  o.tipo = tipo_->currentData().toString();
  return o;
}

QString TLoginDialog::Clave() const { return clave_->text(); }

void TLoginDialog::SetMensaje(const QString& mensaje) {
  mensaje_->setText(mensaje);
  mensaje_->setVisible(!mensaje.isEmpty());
  clave_->clear();
  clave_->setFocus();
}

QString TLoginDialog::Mensaje() const { return mensaje_->text(); }

void TLoginDialog::accept() {
  // Empty base options are enough, as DatoFaltante looks only at values the dialog fills in.
  const QString falta = DatoFaltante(Opciones(THostOptions{}), Clave());
  if (!falta.isEmpty()) {
    // `falta` carries its article: "la clave" gives "Digite la clave." The dialog stays open.
    QMessageBox::warning(this, windowTitle(), QStringLiteral("Digite %1.").arg(falta));
    return;
  }
  QDialog::accept();
}

}  // namespace host
