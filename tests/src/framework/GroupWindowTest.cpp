// The maintenance window's column sum and group operations over the embedded demo server (and
// PostgreSQL): the sum against the database's own SUM, "Log General" deleting and updating
// exactly the rows of the current query with one GN_LOGBO row, "Log Registro" row by row,
// the server's refusals leaving table, log and query as they were, bad values refused before
// anything is sent, and the server refusing a user without the group rights even when the
// window is bypassed.

#include <QAction>
#include <QMenuBar>
#include <QTableWidget>
#include <QToolButton>

#include "platform/data/Field.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "src/framework/FrmGnUpdate.h"
#include "src/framework/GrupoSql.h"
#include "tests/src/framework/WindowFixture.h"

namespace {

using testsupport::ScriptedDialogs;
using windowtest::Entrada;
using windowtest::WindowSuite;

// Texts as gtest prints them.
std::string T(const QString& s) { return s.toStdString(); }
std::string T(const QStringList& l) { return l.join(QStringLiteral(" | ")).toStdString(); }

QAction* Accion(framework::TfrmFormaMaestro& w, const char* name) {
  return w.MainMenu()->findChild<QAction*>(QString::fromLatin1(name));
}

// Runs a handler as the window's controls run it: its errors reach the user.
void Correr(framework::TfrmFormaMaestro& w, void (framework::TfrmFormaMaestro::*handler)()) {
  kit::RunGuarded(&w, [&] { (w.*handler)(); });
}

class GroupWindow : public WindowSuite {
 protected:
  void SetUp() override {
    WindowSuite::SetUp();
    Connect();  // the demo database exists before a test writes its rows
  }
  // A concept of this test's own with `filas` deductions of company 1 (NUM_CUOT i + 0.25,
  // i = 1..filas), so each test works on rows no other test touches.
  int Sembrar(int filas) {
    static int siguiente = 900;
    const int concepto = ++siguiente;
    QStringList valores;
    for (int i = 1; i <= filas; ++i)
      valores << QStringLiteral("('JPEREZ', '2026-01-05 10:00:00', 'A', 1, %1, 'G', %2, %3, "
                                "'2026-01-15', %4)")
                     .arg(8000 + i)
                     .arg(concepto)
                     .arg(i)
                     .arg(i + 0.25);
    Sql(QStringLiteral("INSERT INTO NM_DESDO (ACT_USUA, ACT_HORA, ACT_ESTA, COD_EMPR, COD_EMPL, "
                       "NRO_CONT, COD_CONC, SEC_CONC, FEC_PROC, NUM_CUOT) VALUES ") +
        valores.join(u','));
    return concepto;
  }
  // The window started as `e`, its main query set to `sentencia` and opened.
  framework::TfrmFormaMaestro& Consultar(const QString& sentencia, const Entrada& e = {}) {
    auto& w = Abrir(e);
    EXPECT_TRUE(w.Iniciada()) << Mensajes().join(u'|').toStdString();
    Maestro().Close();
    Maestro().SetCommandText(sentencia);
    Maestro().Open();
    Dialogos().Clear();
    return w;
  }
  static qint64 Cuenta(const QString& condicion) {
    return Sql(QStringLiteral("SELECT COUNT(*) FROM NM_DESDO WHERE ") + condicion).toLongLong();
  }
  static qint64 Logs() { return Sql(QStringLiteral("SELECT COUNT(*) FROM GN_LOGBO")).toLongLong(); }
  // The messages of the errors shown so far (the error library heads each with its kind).
  QStringList Errores() const {
    QStringList errores;
    for (const QString& m : Mensajes()) errores << m.section(QStringLiteral("\n\n"), 1);
    return errores;
  }
  // Drives the update dialog: `valores` typed into VALOR by field name, then "Si".
  void Teclear(framework::TfrmFormaMaestro& w, QList<QPair<QString, QString>> valores) {
    Dialogos().Drive([valores](QDialog& d) {
      auto& dialogo = static_cast<framework::TFrmGnUpdate&>(d);
      QTableWidget* g = dialogo.StrngGrdUpdate();
      for (const auto& [campo, valor] : valores)
        for (int r = 0; r < g->rowCount(); ++r)
          if (g->item(r, 1)->text() == campo) g->item(r, 3)->setText(valor);
      dialogo.SpeedButton1()->click();
      if (d.isVisible()) dialogo.SpeedButton2()->click();
      return d.result();
    });
  }
};

TEST_F(GroupWindow, SumEqualsTheDatabasesSumOverEveryRowOfTheQuery) {
  const int c = Sembrar(40);
  auto& w = Consultar(
      QStringLiteral("SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 1 AND D.COD_CONC = :PSM_CONC "
                     "ORDER BY D.SEC_CONC"));
  Maestro().Close();
  Maestro().Params().ParamByName(QStringLiteral("PSM_CONC")).SetAsSmallInt(c);
  Maestro().Open();
  ASSERT_EQ(Maestro().RecordCount(), 40);
  const double suma =
      Sql(QStringLiteral("SELECT SUM(NUM_CUOT) FROM NM_DESDO WHERE COD_CONC = %1").arg(c)).toDouble();
  data::TField* cuotas = Maestro().FieldByName(QStringLiteral("NUM_CUOT"));
  cuotas->SetDisplayLabel(QStringLiteral("Cuotas"));
  w.DBGFrm()->setFocus();
  w.DBGFrm()->SetSelectedField(cuotas);
  Accion(w, "MnuSumatoria")->trigger();
  ASSERT_EQ(Mensajes().size(), 1);
  EXPECT_EQ(T(Mensajes()[0]), T(QStringLiteral("Cuotas : ") +
                               rtl::FormatFloat(QStringLiteral("#,###.##"), suma)));
  EXPECT_EQ(Dialogos().Prompts()[0].flags, unsigned(kit::MB_OK | kit::MB_ICONINFORMATION));

  // A text column is refused; the company selector sums nothing.
  Dialogos().Clear();
  w.DBGFrm()->setFocus();
  w.DBGFrm()->SetSelectedField(Maestro().FieldByName(QStringLiteral("NRO_CONT")));
  Accion(w, "MnuSumatoria")->trigger();
  EXPECT_EQ(T(Errores()), T(QStringList{"Funcionalidad No Aplica Para Este Tipo de Dato!!!"}));
  Dialogos().Clear();
  w.cmbEmpresa()->setFocus();
  Accion(w, "MnuSumatoria")->trigger();
  EXPECT_TRUE(Mensajes().isEmpty());
  EXPECT_EQ(Maestro().RecordCount(), 40);
}

struct BorradoCase {
  const char* name;
  const char* sentencia;  // %1: the test's concept
};
std::ostream& operator<<(std::ostream& os, const BorradoCase& c) { return os << c.name; }
class GroupDelete : public GroupWindow, public ::testing::WithParamInterface<BorradoCase> {};

TEST_P(GroupDelete, LogGeneralDeletesExactlyTheRowsOfTheQuery) {
  const int c = Sembrar(12);
  const int vecino = Sembrar(5);
  const qint64 logs = Logs();
  auto& w = Consultar(QString::fromUtf8(GetParam().sentencia).arg(c));
  ASSERT_EQ(Maestro().RecordCount(), 6);
  Dialogos().Answer(kit::IDYES);
  Accion(w, "MnuBorradoGrupoLogGeneral")->trigger();
  ASSERT_EQ(T(Mensajes()), T(QStringList{"Realmente Desea Borrar Toda La Selección?"}));
  EXPECT_EQ(Dialogos().Prompts()[0].flags, unsigned(kit::MB_YESNO | kit::MB_ICONQUESTION));
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1").arg(c)), 6);
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1 AND SEC_CONC > 6").arg(c)), 6);
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1").arg(vecino)), 5);
  EXPECT_FALSE(Maestro().Active());
  ASSERT_EQ(Logs(), logs + 1);
  EXPECT_EQ(Sql(QStringLiteral("SELECT LOG_TIPO || '|' || RTRIM(LOG_USUA) || '|' || LOG_TABL FROM "
                               "GN_LOGBO WHERE LOG_REGI LIKE '%= ") +
                QString::number(c) + u'%' + u'\'')
                .toString()
                .toStdString(),
            "D|JPEREZ|NM_DESDO");
}

INSTANTIATE_TEST_SUITE_P(
    Casos, GroupDelete,
    ::testing::Values(
        BorradoCase{"plain_with_order_by",
                    "SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND SEC_CONC <= 6 AND COD_CONC = %1 "
                    "ORDER BY SEC_CONC"},
        BorradoCase{"alias", "SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 1 AND d.SEC_CONC <= 6 "
                             "AND D.COD_CONC = %1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GroupWindow, RefusedDeletesChangeNothing) {
  const qint64 logs = Logs();
  const qint64 empleados = Sql(QStringLiteral("SELECT COUNT(*) FROM BI_EMPLE")).toLongLong();
  const int c = Sembrar(3);
  const QString propia = QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = %1").arg(c);
  auto& w = Consultar(propia);

  // The server refuses a table the program does not maintain: nothing deleted, no log row,
  // the query open and as it was.
  const QString ajena = QStringLiteral("SELECT * FROM BI_EMPLE WHERE COD_EMPR = 1");
  Maestro().SetCommandText(ajena);
  Dialogos().Answer(kit::IDYES);
  Correr(w, &framework::TfrmFormaMaestro::LogGeneral1Click);
  ASSERT_EQ(Errores().size(), 2);
  EXPECT_EQ(T(Errores()[1]), T(QStringLiteral("Error al borrar los Registros seleccionados: \n"
                                         "El programa ZZaRadid no puede modificar la tabla BI_EMPLE.")));
  EXPECT_EQ(Sql(QStringLiteral("SELECT COUNT(*) FROM BI_EMPLE")).toLongLong(), empleados);
  EXPECT_EQ(Logs(), logs);
  EXPECT_TRUE(Maestro().Active());
  EXPECT_EQ(T(Maestro().CommandText()), T(ajena));

  // Several tables, or no WHERE: refused before the question.
  for (const QString& s : {QStringLiteral("SELECT * FROM NM_DESDO D JOIN NM_CONCE C ON C.COD_CONC "
                                          "= D.COD_CONC WHERE D.COD_EMPR = 1"),
                           QStringLiteral("SELECT * FROM NM_DESDO ORDER BY SEC_CONC")}) {
    Dialogos().Clear();
    Maestro().SetCommandText(s);
    Correr(w, &framework::TfrmFormaMaestro::LogGeneral1Click);
    EXPECT_EQ(Dialogos().Prompts().size(), 1u);
    EXPECT_EQ(Errores().size(), 1);
  }
  EXPECT_EQ(T(Errores()), T(QStringList{framework::kConsultaSinWhere}));
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1").arg(c)), 3);
  EXPECT_EQ(Logs(), logs);
}

TEST_F(GroupWindow, LogRegistroDeletesRowByRowAskingOnce) {
  const int c = Sembrar(8);
  auto& w = Consultar(
      QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = %1 ORDER BY SEC_CONC")
          .arg(c));
  Maestro().First();
  Maestro().Next();  // from the current row on
  Dialogos().Answer(kit::IDOK);
  Accion(w, "MnuBorradoGrupoLogRegistro")->trigger();
  EXPECT_EQ(T(Mensajes()), T(QStringList{"Realmente Desea Borrar Toda La Selección ?"}));
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1").arg(c)), 1);
  EXPECT_EQ(Maestro().RecordCount(), 1);
  ASSERT_EQ(Dialogos().Progresses().size(), 1u);
  EXPECT_EQ(Dialogos().Progresses()[0].total, 7);
}

TEST_F(GroupWindow, LogGeneralUpdatesExactlyTheRowsOfTheQuery) {
  const int c = Sembrar(10);
  const int vecino = Sembrar(4);
  const qint64 logs = Logs();
  auto& w = Consultar(QStringLiteral("SELECT * FROM NM_DESDO D WHERE D.COD_EMPR = 1 AND "
                                     "D.COD_CONC = %1 AND D.SEC_CONC > 4 ORDER BY D.SEC_CONC")
                          .arg(c));
  // The column list made at start-up: the data fields but the company and audit columns.
  QStringList columnas;
  for (const auto& campo : w.ListaCampos())
    columnas << campo.lStNombCampo + u'/' + campo.lStTipoCampo;
  EXPECT_EQ(T(columnas), "COD_EMPL/N | NRO_CONT/S | COD_CONC/N | SEC_CONC/N | FEC_PROC/D | NUM_CUOT/N");
  const QString fecha =
      rtl::FormatDateTime(rtl::FormatSettings().ShortDateFormat, rtl::EncodeDate(2026, 3, 9));
  Teclear(w, {{"NUM_CUOT", "7.5"}, {"FEC_PROC", fecha}});
  Dialogos().Answer(kit::IDOK);
  Accion(w, "MnuActualizacionGrupoLogGeneral")->trigger();
  ASSERT_EQ(T(Mensajes()), T(QStringList{"Realmente Desea Actualizar Toda La Selección?"}))
      << Errores().join(u'|').toStdString();
  EXPECT_EQ(Dialogos().Texts(ScriptedDialogs::Kind::Modal), QStringList{"FrmGnUpdate"});
  const QString cambiadas =
      QStringLiteral("COD_CONC = %1 AND NUM_CUOT = 7.5 AND FEC_PROC = '2026-03-09' AND "
                     "ACT_ESTA = 'M' AND RTRIM(ACT_USUA) = 'JPEREZ'")
          .arg(c);
  EXPECT_EQ(Cuenta(cambiadas), 6);
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1 AND ACT_ESTA = 'A'").arg(c)), 4);
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1 AND ACT_ESTA = 'A'").arg(vecino)), 4);
  EXPECT_FALSE(Maestro().Active());
  ASSERT_EQ(Logs(), logs + 1);
  EXPECT_EQ(Sql(QStringLiteral("SELECT LOG_TIPO || '|' || LOG_TABL || '|' || LOG_REGI FROM GN_LOGBO "
                               "WHERE LOG_TIPO = 'E' AND LOG_REGI LIKE '%= %1 %'")
                    .arg(c))
                .toString()
                .toStdString(),
            T(QStringLiteral("E|NM_DESDO|Update NM_DESDO set  FEC_PROC = :PDT_FEC_PROC,  "
                           "NUM_CUOT = 7.5, ACT_USUA = :PST_COD_USUA, ACT_HORA = :PDT_ACT_HORA, "
                           "ACT_ESTA = :PST_ACT_ESTA WHERE COD_EMPR = 1 AND COD_CONC = %1 AND "
                           "SEC_CONC > 4")
                  .arg(c)));
}

TEST_F(GroupWindow, BadValuesAndRefusedUpdatesChangeNothing) {
  const int c = Sembrar(3);
  const qint64 logs = Logs();
  const QString propia =
      QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = %1").arg(c);
  auto& w = Consultar(propia);
  // A number column refuses letters in the dialog, which stays open until "No".
  Teclear(w, {{"NUM_CUOT", "diez"}});
  Accion(w, "MnuActualizacionGrupoLogGeneral")->trigger();
  EXPECT_EQ(T(Errores()), T(QStringList{"El valor «diez» no es un número válido para el campo NUM_CUOT."}));
  EXPECT_EQ(Dialogos().Texts(ScriptedDialogs::Kind::MessageBox).size(), 1);
  EXPECT_TRUE(Maestro().Active());

  // The server refuses a table the program does not maintain: the nested message, no log row.
  Dialogos().Clear();
  const QString ajena = QStringLiteral("SELECT * FROM BI_EMPLE WHERE COD_EMPR = 1");
  Maestro().SetCommandText(ajena);
  Teclear(w, {{"NUM_CUOT", "3"}});
  Dialogos().Answer(kit::IDOK);
  Correr(w, &framework::TfrmFormaMaestro::LogGeneral2Click);
  ASSERT_EQ(Errores().size(), 2);
  const QString servidor = QStringLiteral("El programa ZZaRadid no puede modificar la tabla BI_EMPLE.");
  EXPECT_EQ(T(Errores()[1]), T(QStringLiteral("No fue posible actualizar la selección: \n") + servidor +
                              QStringLiteral("\nError al actualizar los Registros seleccionados: \n") +
                              servidor));
  EXPECT_EQ(Logs(), logs);
  EXPECT_TRUE(Maestro().Active());
  EXPECT_EQ(T(Maestro().CommandText()), T(ajena));
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1 AND ACT_ESTA = 'A'").arg(c)), 3);
}

TEST_F(GroupWindow, LogRegistroUpdatesRowByRowWithTheValueWhole) {
  const int c = Sembrar(5);
  auto& w = Consultar(
      QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = %1").arg(c));
  rtl::FormatSettings().DecimalSeparator = u',';
  Teclear(w, {{"NUM_CUOT", "2,5"}});
  Dialogos().Answer(kit::IDOK);
  Accion(w, "MnuActualizacionGrupoLogRegistro")->trigger();
  EXPECT_EQ(T(Mensajes()), T(QStringList{"Realmente Desea Actualizar Toda La Selección?"}))
      << Errores().join(u'|').toStdString();
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1 AND NUM_CUOT = 2.5").arg(c)), 5);
  EXPECT_FALSE(Maestro().Active());
}

TEST_F(GroupWindow, AnOperationIsNotStartedTwice) {
  const int c = Sembrar(2);
  auto& w = Consultar(
      QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = %1").arg(c));
  bool otraVez = true;
  Dialogos().Drive([&](QDialog& d) {
    // While the dialog of one update is up, neither a delete nor another update begins.
    const auto antes = Dialogos().Prompts().size();
    Correr(w, &framework::TfrmFormaMaestro::LogGeneral1Click);
    Correr(w, &framework::TfrmFormaMaestro::LogRegistro2Click);
    otraVez = Dialogos().Prompts().size() != antes;
    static_cast<framework::TFrmGnUpdate&>(d).SpeedButton2()->click();
    return d.result();
  });
  Correr(w, &framework::TfrmFormaMaestro::LogGeneral2Click);
  EXPECT_FALSE(otraVez);
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1").arg(c)), 2);
}

// A user whose group rights are all "N": the window offers and runs none, and the server
// refuses the statements when the window is bypassed.
class GroupRights : public GroupWindow {};

TEST_F(GroupRights, ServerRefusesAUserWithoutTheGroupRights) {
  Sql(QStringLiteral("UPDATE GN_PERUS SET PER_AREG = 'N', PER_AGEN = 'N', PER_BREG = 'N', "
                     "PER_BGEN = 'N' WHERE COD_USUA = 'MLOPEZ' AND COD_PROG = 'ZZaRadid'"));
  const int c = Sembrar(4);
  Entrada e;
  e.usuario = QStringLiteral("MLOPEZ");
  e.empresaTipo = QStringLiteral("1C");
  const QString sentencia =
      QStringLiteral("SELECT * FROM NM_DESDO WHERE COD_EMPR = 1 AND COD_CONC = %1").arg(c);
  auto& w = Consultar(sentencia, e);
  EXPECT_FALSE(Accion(w, "MnuBorradoGrupo")->isVisible());
  EXPECT_FALSE(Accion(w, "MnuActualizacionGrupo")->isVisible());
  Correr(w, &framework::TfrmFormaMaestro::LogGeneral1Click);
  Correr(w, &framework::TfrmFormaMaestro::LogRegistro1Click);
  Correr(w, &framework::TfrmFormaMaestro::LogGeneral2Click);
  Correr(w, &framework::TfrmFormaMaestro::LogRegistro2Click);
  EXPECT_EQ(T(Mensajes()), T((QStringList{"Usuario No Tiene Permiso De Borrado",
                                     "Usuario No Tiene Permiso De Borrado",
                                     "Usuario No Tiene Permiso De Actualización en Grupo",
                                     "Usuario No Tiene Permiso De Actualización en Grupo"})));

  // The window's own statements, sent straight to the server.
  const QString borrado = framework::GenerarSqlBorrado(sentencia).join(u'\n').trimmed();
  const QString actualizacion =
      framework::SentenciaActualizacion(sentencia, QStringLiteral("set  NUM_CUOT = 1")).trimmed();
  const struct {
    QVariantList entrada;
    const char* razon;
  } intentos[] = {
      {{borrado}, "no tiene permiso para borrar en grupo"},
      {{actualizacion, QStringLiteral("MLOPEZ"), QVariant::fromValue(rtl::Now()), QStringLiteral("M")},
       "no tiene permiso para actualizar en grupo"},
  };
  for (const auto& i : intentos) {
    QString error;
    QVariant datos;
    EXPECT_EQ(w.ExecRemoteFunction(QStringLiteral("EjecutarSQL"), i.entrada, error, datos), 1);
    EXPECT_TRUE(error.contains(QString::fromUtf8(i.razon))) << error.toStdString();
  }
  EXPECT_EQ(Cuenta(QStringLiteral("COD_CONC = %1 AND ACT_ESTA = 'A'").arg(c)), 4);
}

}  // namespace
