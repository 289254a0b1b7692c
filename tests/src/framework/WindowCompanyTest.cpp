// The company change when the server does not take the company: a company the user has lost
// the right on, or a session the server no longer knows with the new login cancelled. The
// window keeps the company it had, whole (selector, session, panels, navigator, query by
// example, base query, rows, attachments, process flags), and shows why; once the server takes
// the company, the change goes through. A new login that the server refuses the window's
// company says so and leaves the new session for another company.

#include <QAction>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <map>
#include <ostream>
#include <string>

#include "platform/data/Field.h"
#include "platform/data/SDCOMConnection.h"
#include "platform/kit/AdjButton.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "tests/src/framework/WindowFixture.h"

namespace windowtest {
namespace {

// Everything of the window that follows its company, by name.
std::map<std::string, std::string> Estado(framework::TfrmFormaMaestro& w,
                                          data::SClientDataSet& maestro) {
  const auto texto = [](const QString& s) { return s.toStdString(); };
  std::map<std::string, std::string> e;
  e["selector"] = texto(w.cmbEmpresa()->CodigoActual());
  e["sesion"] = texto(session::Sesion().gStCodiEmpr);
  e["numero"] = std::to_string(session::EmpresaActual());
  for (const char* panel : {"Panel4", "PD", "pnlUsuario", "pnlPrograma", "pnlEmpresa"}) {
    e[std::string("color ") + panel] =
        texto(w.findChild<QLabel*>(QString::fromLatin1(panel))->property("Color").toString());
  }
  e["pnlEmpresa"] = texto(w.findChild<QLabel*>(QStringLiteral("pnlEmpresa"))->text());
  data::SClientDataSet& empresa = *w.CdsGnEmpre();
  e["registro"] = empresa.IsEmpty() ? std::string()
                                    : texto(empresa.FieldByName("COD_EMPR")->AsString());
  e["insertar"] = w.Navegador()->VisibleButtons().Contains(kit::nbInsert) ? "si" : "no";
  e["tag navegador"] = std::to_string(w.Navegador()->Tag());
  e["qbe"] = texto(w.DBQbe1()->CodEmpresa());
  e["base"] = texto(w.SqlBase());
  e["sentencia"] = texto(maestro.CommandText());
  QStringList filas;
  for (maestro.First(); !maestro.Eof(); maestro.Next()) {
    filas << maestro.FieldByName("COD_EMPR")->AsString() + u'/' +
                 maestro.FieldByName("COD_EMPL")->AsString().trimmed() + u'/' +
                 maestro.FieldByName("SEC_CONC")->AsString();
  }
  e["filas"] = texto(filas.join(u' '));
  for (auto* adjuntos : w.findChildren<kit::TAdjButton*>())
    e["adjuntos " + texto(adjuntos->objectName())] = std::to_string(adjuntos->Empresa());
  e["banderas"] = texto(w.BanderasPrograma().join(u','));
  e["digiflags"] =
      w.MainMenu()->findChild<QAction*>(QStringLiteral("MnuIGnDigif"))->isEnabled() ? "si" : "no";
  return e;
}

// Takes (or gives back) JPEREZ's right on `company` in the server's tables.
void QuitarDerecho(int company) {
  WindowSuite::Sql(QStringLiteral("UPDATE GN_UEMPR SET COD_EMPR = %1 WHERE COD_USUA = 'JPEREZ' "
                                  "AND COD_EMPR = %2")
                       .arg(company + 90)
                       .arg(company));
}
void DevolverDerecho(int company) {
  WindowSuite::Sql(QStringLiteral("UPDATE GN_UEMPR SET COD_EMPR = %1 WHERE COD_USUA = 'JPEREZ' "
                                  "AND COD_EMPR = %2")
                       .arg(company)
                       .arg(company + 90));
}

// Ends the window's session on the server, as a restart or the idle limit would.
void OlvidarSesion(framework::TfrmFormaMaestro& w) {
  QVariantList args{session::Sesion().gStCodProg};
  w.DCOMCnction()->Call(QStringLiteral("ActualizarSalidas"), args);
}

// Types the demo password into the new-login dialog and accepts it.
testsupport::ScriptedDialogs::Driver ClaveCorrecta() {
  return [](QDialog& d) {
    EXPECT_EQ(d.objectName(), "dlgSesionVencida");
    QTest::keyClicks(d.findChild<QLineEdit*>("edtClave"),
                     QString::fromLatin1(testsupport::kDemoPassword));
    d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    return d.result() == QDialog::Accepted ? int(kit::mrOk) : int(kit::mrCancel);
  };
}

using WindowCompany = WindowSuite;

enum class Falla { Rechazo, SesionPerdida };

struct CasoCambio {
  const char* nombre;
  const char* desde;  // the company the window is on, with its rows asked for
  const char* hacia;  // the company the server does not take
  Falla falla;
  const char* mensaje;  // what the user is told
};

void PrintTo(const CasoCambio& c, std::ostream* os) { *os << c.nombre; }

class WindowCompanyNotTaken : public WindowSuite,
                              public ::testing::WithParamInterface<CasoCambio> {};

TEST_P(WindowCompanyNotTaken, KeepsThePreviousCompanyWholeUntilTheServerTakesIt) {
  const CasoCambio& c = GetParam();
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  auto* adjuntos = new kit::TAdjButton(&w);
  adjuntos->setObjectName(QStringLiteral("AdjPrueba"));
  Elegir(w, QString::fromLatin1(c.desde));
  w.ConsultarEmpresa();
  ASSERT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  const auto antes = Estado(w, Maestro());
  ASSERT_EQ(antes.at("adjuntos AdjPrueba"), std::to_string(QString(c.desde).toInt()));

  const int hacia = QString::fromLatin1(c.hacia).toInt();
  if (c.falla == Falla::Rechazo) {
    QuitarDerecho(hacia);
  } else {
    OlvidarSesion(w);
    Dialogos().Cancel();
  }
  auto devolver = qScopeGuard([&] {
    if (c.falla == Falla::Rechazo) DevolverDerecho(hacia);
  });
  Elegir(w, QString::fromLatin1(c.hacia));
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains(QString::fromUtf8(c.mensaje))) << Mensajes()[0].toStdString();
  EXPECT_EQ(Estado(w, Maestro()), antes);

  // Once the server takes the company (the right given back, the password typed), the change
  // goes through: the new company, opened empty.
  if (c.falla == Falla::Rechazo) {
    devolver.dismiss();
    DevolverDerecho(hacia);
  } else {
    Dialogos().Drive(ClaveCorrecta());
  }
  Elegir(w, QString::fromLatin1(c.hacia));
  EXPECT_EQ(Mensajes().size(), 1) << Mensajes().join(u'|').toStdString();
  const auto despues = Estado(w, Maestro());
  EXPECT_EQ(despues.at("selector"), c.hacia);
  EXPECT_EQ(despues.at("sesion"), c.hacia);
  EXPECT_EQ(despues.at("qbe"), c.hacia);
  EXPECT_EQ(despues.at("registro"), c.hacia);
  EXPECT_EQ(despues.at("adjuntos AdjPrueba"), c.hacia);
  EXPECT_EQ(despues.at("insertar"), "si");
  EXPECT_EQ(despues.at("filas"), "");
  w.ConsultarEmpresa();
  ASSERT_GT(Maestro().RecordCount(), 0);
  for (Maestro().First(); !Maestro().Eof(); Maestro().Next())
    EXPECT_EQ(Maestro().FieldByName("COD_EMPR")->AsInteger(), hacia);
}

INSTANTIATE_TEST_SUITE_P(
    Casos, WindowCompanyNotTaken,
    ::testing::Values(
        CasoCambio{"RefusedFromTheLoginCompany", "1", "2", Falla::Rechazo,
                   "El usuario JPEREZ no tiene acceso a la empresa 2."},
        CasoCambio{"RefusedFromTheCompanyZero", "0", "3", Falla::Rechazo,
                   "El usuario JPEREZ no tiene acceso a la empresa 3."},
        CasoCambio{"SessionLostAndNewLoginCancelled", "2", "3", Falla::SesionPerdida,
                   "Sesión no válida o vencida"}),
    [](const ::testing::TestParamInfo<CasoCambio>& info) { return info.param.nombre; });

// The session is lost while the window is on a company whose right the user has lost too:
// the new login goes through, the server refuses it the company, and the user learns it at
// once instead of being asked the password again; the new session takes another company.
TEST_F(WindowCompany, ANewLoginRefusedTheWindowsCompanySaysSoAndKeepsTheNewSession) {
  auto& w = Abrir();
  ASSERT_TRUE(w.Iniciada());
  Elegir(w, QStringLiteral("2"));
  ASSERT_TRUE(Mensajes().isEmpty()) << Mensajes().join(u'|').toStdString();
  const QString token = w.DCOMCnction()->SessionToken();
  OlvidarSesion(w);
  QuitarDerecho(2);
  const auto devolver = qScopeGuard([] { DevolverDerecho(2); });
  Dialogos().Drive(ClaveCorrecta());
  w.ConsultarEmpresa();
  EXPECT_EQ(Dialogos().Texts(testsupport::ScriptedDialogs::Kind::Modal),
            QStringList{"dlgSesionVencida"});
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_TRUE(Mensajes()[0].contains(
      QStringLiteral("Se inició una nueva sesión, pero el servidor no aceptó la empresa 2: El "
                     "usuario JPEREZ no tiene acceso a la empresa 2.")))
      << Mensajes()[0].toStdString();
  EXPECT_NE(w.DCOMCnction()->SessionToken(), token);
  // The new session is alive: company 1 is taken with no new password.
  Elegir(w, QStringLiteral("1"));
  w.ConsultarEmpresa();
  EXPECT_EQ(Mensajes().size(), 1) << Mensajes().join(u'|').toStdString();
  EXPECT_EQ(Dialogos().Texts(testsupport::ScriptedDialogs::Kind::Modal).size(), 1);
  EXPECT_EQ(session::Sesion().gStCodiEmpr, "1");
  EXPECT_EQ(Maestro().RecordCount(),
            Sql(QStringLiteral("SELECT COUNT(*) FROM NM_DESDO WHERE COD_EMPR = 1")).toInt());
}

}  // namespace
}  // namespace windowtest
