/*
 * Drives the login dialog through its fields and checks what it accepts, what it warns about and
 * what it returns. The first test runs a table of entries, with AnswerMessageBoxes collecting the
 * warnings while accept() runs; the second covers the message shown after a refusal. Fields are
 * found by object name and used without a null check, so renaming one in the dialog would crash
 * these tests.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include "host/LoginDialog.h"
#include "tests/support/RealMessageBoxes.h"

namespace {

// The dialog filled in as a user would; the warnings it shows are read and answered.
struct Ingreso {
  const char* caso;
  const char* usuario;
  const char* clave;
  const char* empresa;
  // Matched against the data of the combo box items, not their visible text.
  const char* tipo;
  bool aceptado;
  const char* aviso;  // the warning shown instead of accepting
};

TEST(DialogoIngreso, AceptaSoloConUsuarioClaveYEmpresa) {
  // Each refused row lacks exactly one field, so its warning does not depend on the order of the
  // checks. A user name of one blank counts as missing.
  const Ingreso casos[] = {
      {"completo", "MLOPEZ", "una clave", "2", "C", true, ""},
      {"sin clave", "MLOPEZ", "", "2", "C", false, "Digite la clave."},
      {"sin usuario", " ", "x", "2", "C", false, "Digite el usuario."},
      {"sin empresa", "MLOPEZ", "x", "", "A", false, "Digite la empresa."},
  };
  host::THostOptions base;
  base.usuario = "JPEREZ";
  base.empresa = "1";
  base.tipo = "D";
  base.servidor = "srv:8443";
  for (const Ingreso& c : casos) {
    // A new dialog for each row, so the checks below see the values of `base` and not those typed
    // for the row before.
    host::TLoginDialog dialogo(base);
    EXPECT_EQ(dialogo.findChild<QLineEdit*>("edtUsuario")->text(), "JPEREZ") << c.caso;
    EXPECT_EQ(dialogo.findChild<QComboBox*>("cmbTipo")->currentData().toString(), "D") << c.caso;
    EXPECT_TRUE(dialogo.findChild<QLineEdit*>("edtClave")->text().isEmpty()) << c.caso;
    dialogo.findChild<QLineEdit*>("edtUsuario")->setText(c.usuario);
    dialogo.findChild<QLineEdit*>("edtClave")->setText(c.clave);
    dialogo.findChild<QLineEdit*>("edtEmpresa")->setText(c.empresa);
    auto* tipo = dialogo.findChild<QComboBox*>("cmbTipo");
    // findData gives -1 for an unknown type, which would leave the combo box with nothing
    // selected.
    tipo->setCurrentIndex(tipo->findData(QString(c.tipo)));

    const QStringList avisos = testsupport::AnswerMessageBoxes([&] {
      dialogo.show();
      dialogo.accept();
    });
    EXPECT_EQ(dialogo.result() == QDialog::Accepted, c.aceptado) << c.caso;
    EXPECT_EQ(avisos, c.aceptado ? QStringList{} : QStringList{c.aviso}) << c.caso;
    if (c.aceptado) {
      // The dialog's fields replace those of `base`; the server, which this test never types, must
      // come through unchanged.
      const host::THostOptions o = dialogo.Opciones(base);
      EXPECT_EQ(o.usuario, c.usuario);
      EXPECT_EQ(o.empresa, c.empresa);
      EXPECT_EQ(o.tipo, c.tipo);
      EXPECT_EQ(o.servidor, "srv:8443");
      EXPECT_EQ(dialogo.Clave(), c.clave);
    }
  }
}

// Asked again after a refusal: the server's message above the fields, the password empty.
TEST(DialogoIngreso, MuestraElMensajeDelServidorYPideLaClaveDeNuevo) {
  host::THostOptions base;
  base.usuario = "JPEREZ";
  host::TLoginDialog dialogo(base);
  // isHidden, not isVisible: this dialog is never shown, so isVisible would be false whatever the
  // label's own state.
  EXPECT_TRUE(dialogo.findChild<QLabel*>("lblMensaje")->isHidden()) << "nothing to say yet";
  dialogo.findChild<QLineEdit*>("edtClave")->setText("errada");
  dialogo.SetMensaje("Error al iniciar sesión: Usuario o contraseña incorrectos.");
  EXPECT_EQ(dialogo.findChild<QLabel*>("lblMensaje")->text(),
            "Error al iniciar sesión: Usuario o contraseña incorrectos.");
  EXPECT_FALSE(dialogo.findChild<QLabel*>("lblMensaje")->isHidden());
  EXPECT_TRUE(dialogo.Clave().isEmpty());
  EXPECT_EQ(dialogo.findChild<QLineEdit*>("edtUsuario")->text(), "JPEREZ");
}

}  // namespace
