// Session parsing and the login exchange: the company-and-type text, the host filter's
// applicability, the login request and result, and what the window shows from the result.
#include <gtest/gtest.h>

#include <QColor>
#include <ostream>

#include "platform/rtl/CommaText.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/LoginResult.h"
#include "src/framework/SessionParsing.h"

namespace {

using namespace framework;

// ---- company and user type ----

struct TipoCase {
  const char* name;
  const char* texto;
  const char* empresa;
  const char* tipo;
  // Zero-based index of the letter that was chosen. It is also the length of the company text
  // before it, or -1 when the text is empty.
  int posicion;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure. Without it the struct would be dumped as raw bytes.
void PrintTo(const TipoCase& c, std::ostream* os) { *os << c.name; }

class LogicEmpresaTipo : public ::testing::TestWithParam<TipoCase> {};

TEST_P(LogicEmpresaTipo, SplitsCompanyAndLetter) {
  const TipoCase& c = GetParam();
  const TEmpresaTipo r = SepararEmpresaTipo(QString::fromUtf8(c.texto));
  EXPECT_EQ(r.codigoEmpresa, QString::fromUtf8(c.empresa));
  EXPECT_EQ(r.tipoUsuario, QString::fromUtf8(c.tipo));
  EXPECT_EQ(r.posicion, c.posicion);
}

// The letters have a rank that beats their position: C is looked for first, then D, then A. In
// "5AD" the D at index 2 wins although the A stands earlier, so the company is "5A". In
// "1CSNSSSNNNN" whatever follows the letter is ignored. An empty text is accepted and gives -1
// instead of an error.
INSTANTIATE_TEST_SUITE_P(
    Letters, LogicEmpresaTipo,
    ::testing::Values(TipoCase{"C", "12C", "12", "C", 2}, TipoCase{"D", "3D", "3", "D", 1},
                      TipoCase{"A", "101A", "101", "A", 3},
                      // D first, C later: the C wins and the company is what stands before it.
                      TipoCase{"DThenC", "1D2C", "1D2", "C", 3},
                      TipoCase{"CThenD", "7CD", "7", "C", 1},
                      TipoCase{"DAndA", "5AD", "5A", "D", 2},
                      TipoCase{"LetterOnly", "C", "", "C", 0},
                      TipoCase{"RightsAfterLetter", "1CSNSSSNNNN", "1", "C", 1},
                      TipoCase{"Empty", "", "", "", -1}));

// Only an upper-case letter counts, so "c" is refused, and a single space is not taken as the
// accepted empty text. ADD_FAILURE records the miss without leaving the loop, so the remaining
// texts are still tried.
TEST(LogicEmpresaTipoErrors, TextWithoutALetterIsRefused) {
  for (const char* texto : {"12", "1X", "c", " "}) {
    try {
      SepararEmpresaTipo(QString::fromUtf8(texto));
      ADD_FAILURE() << texto;
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(e.Message(), QString("Tipo de Usuario Invalido")) << texto;
    }
  }
}

// The filter applies when the condition mentions one of the listed fields, whatever the case of
// the letters: "cod_empl" matches COD_EMPL. The name may also stand inside a function call, as in
// UPPER(NRO_CONT).
TEST(LogicFiltroAplicable, AppliesOnlyWhenAFieldIsNamed) {
  const QStringList campos{"COD_EMPR", "COD_EMPL", "NRO_CONT"};
  EXPECT_TRUE(FiltroAplicable("and cod_empl = 5", campos));
  EXPECT_TRUE(FiltroAplicable("AND UPPER(NRO_CONT) = UPPER('x')", campos));
  EXPECT_FALSE(FiltroAplicable("AND OTRO = 5", campos));
  EXPECT_FALSE(FiltroAplicable("   ", campos));
  EXPECT_FALSE(FiltroAplicable("", campos));
  // An empty name in the list does not make every condition applicable.
  EXPECT_FALSE(FiltroAplicable("AND OTRO = 5", {QString(), " "}));
}

// ---- login request ----

TEST(LogicSolicitudLogin, EightValuesInOrder) {
  session::TSesion s;
  s.gStContexto = "ctx";
  s.gStCodUsua = "JPEREZ";
  s.gStPassword = "secreto";
  s.gStTipoUsua = "D";
  s.gStCodiEmpr = "12";
  s.gStCodProg = "ZZaRadid";
  s.gStProtocolo = "DCOM";
  const QVariantList v = SolicitudLogin(s, "10.0.0.7");
  ASSERT_EQ(v.size(), 8);
  EXPECT_EQ(v[0], QVariant("ctx"));
  EXPECT_EQ(v[1], QVariant("JPEREZ"));
  EXPECT_EQ(v[2], QVariant("secreto"));
  EXPECT_EQ(v[3], QVariant("D"));
  // The company is text in the session but travels as an integer. The type is checked on its own
  // because toInt() would also give 12 for the string "12".
  EXPECT_EQ(v[4].typeId(), QMetaType::Int);
  EXPECT_EQ(v[4].toInt(), 12);
  EXPECT_EQ(v[5], QVariant("ZZaRadid"));
  EXPECT_EQ(v[6], QVariant("10.0.0.7"));
  EXPECT_EQ(v[7], QVariant("DCOM"));

  // No IPv4 address: an empty value 6. No company: 0.
  s.gStCodiEmpr.clear();
  const QVariantList sinRed = SolicitudLogin(s, QString());
  // Comparing through toString() accepts a null or an empty string alike. What matters is that the
  // list keeps its length and order when there is no address.
  EXPECT_EQ(sinRed[6].toString(), QString());
  EXPECT_EQ(sinRed[4].toInt(), 0);
}

// ---- login result ----

QVariantList Resultado(int ultimo) {
  // Sixteen values, indexes 0 to 15, in the order the server returns them. The two company lists
  // travel as comma text, and "Otra, S.A." holds a comma itself, so it comes back as one name only
  // if it is quoted on the way.
  QVariantList v{"PG",
                 "zentia",
                 "db1",
                 "",
                 false,
                 false,
                 true,
                 rtl::ToCommaText({"1", "2"}),
                 rtl::ToCommaText({"Empresa Uno", "Otra, S.A."}),
                 "3.1",
                 "22/12/2026",
                 "1DSSSSSNNNN",
                 qint64(30),
                 "dd/MM/yyyy",
                 qint64(4),
                 true};
  // The argument is an inclusive upper bound, hence the + 1: a bound of 13 keeps 14 values and
  // drops the thread count at 14 and the trace flag at 15.
  return v.mid(0, ultimo + 1);
}

struct BoundCase {
  const char* name;
  int ultimo;  // the array's upper bound
  // Expected thread count: 4 when the array reaches index 14, otherwise the default of 1.
  qint16 hilos;
  bool traza;
};
void PrintTo(const BoundCase& c, std::ostream* os) { *os << c.name; }

class LogicResultadoLogin : public ::testing::TestWithParam<BoundCase> {};

TEST_P(LogicResultadoLogin, OptionalValuesFollowTheUpperBound) {
  const BoundCase& c = GetParam();
  // The required values are checked again for each bound, so a shorter array must not shift or
  // lose what stands before the optional ones.
  const TResultadoLogin r = TResultadoLogin::Desde(Resultado(c.ultimo));
  EXPECT_EQ(r.cantHilos, c.hilos);
  EXPECT_EQ(r.traza, c.traza);
  EXPECT_EQ(r.motor, QString("PG"));
  EXPECT_EQ(r.baseDatos, QString("zentia"));
  EXPECT_EQ(r.servidorBd, QString("db1"));
  EXPECT_FALSE(r.bloqueado);
  EXPECT_TRUE(r.tieneEmpresas);
  EXPECT_EQ(r.codigosEmpresa, QStringList({"1", "2"}));
  EXPECT_EQ(r.nombresEmpresa, QStringList({"Empresa Uno", "Otra, S.A."}));
  EXPECT_EQ(r.versionServidor, QString("3.1"));
  EXPECT_EQ(r.fechaServidor, QString("22/12/2026"));
  EXPECT_EQ(r.derechos, QString("1DSSSSSNNNN"));
  EXPECT_EQ(r.formatoFecha, QString("dd/MM/yyyy"));
}

INSTANTIATE_TEST_SUITE_P(Bounds, LogicResultadoLogin,
                         ::testing::Values(BoundCase{"Bound13", 13, 1, false},
                                           BoundCase{"Bound14", 14, 4, false},
                                           BoundCase{"Bound15", 15, 4, true}));

TEST(LogicResultadoLoginValues, ZeroThreadsIsOneAndBlockedKeepsItsMessage) {
  QVariantList v = Resultado(15);
  // A count of zero is raised to one, the same value used when the count is absent.
  v[14] = qint64(0);
  v[3] = "Usuario bloqueado por el administrador";
  v[4] = true;
  v[6] = false;
  // Empty comma text must give an empty list, not a list holding one empty name.
  v[7] = QString();
  v[8] = QString();
  const TResultadoLogin r = TResultadoLogin::Desde(v);
  EXPECT_EQ(r.cantHilos, 1);
  EXPECT_TRUE(r.bloqueado);
  EXPECT_EQ(r.mensajeBloqueo, QString("Usuario bloqueado por el administrador"));
  EXPECT_FALSE(r.tieneEmpresas);
  EXPECT_TRUE(r.codigosEmpresa.isEmpty());
  // A short array (a server that failed) leaves everything at its default.
  const TResultadoLogin vacio = TResultadoLogin::Desde({});
  EXPECT_EQ(vacio.cantHilos, 1);
  EXPECT_TRUE(vacio.codigosEmpresa.isEmpty());
}

// ---- database information ----

struct MotorCase {
  const char* name;
  const char* motor;
  bool traza;
  // Full expected caption, spaces included, because the comparison is exact.
  const char* caption;
  QColor color;
};
void PrintTo(const MotorCase& c, std::ostream* os) { *os << c.name; }

class LogicMotor : public ::testing::TestWithParam<MotorCase> {};

TEST_P(LogicMotor, CaptionAndColour) {
  const MotorCase& c = GetParam();
  // The same two values are passed for each engine, and the engine decides where they go. For ORA
  // the first lands under Servidor, Base stays blank and the second is not shown; for the others
  // the first is Base and the second Servidor.
  EXPECT_EQ(CaptionInfoBde(c.motor, "R1", "R2", "DCOM"), QString::fromUtf8(c.caption));
  EXPECT_EQ(ColorMotor(c.motor, c.traza), c.color);
}

// Tracing replaces the engine's colour but leaves the caption as it was. An engine without a
// colour of its own, such as DB2, gives an invalid QColor rather than one of the known colours.
INSTANTIATE_TEST_SUITE_P(
    Engines, LogicMotor,
    ::testing::Values(
        MotorCase{"Oracle", "ORA", false,
                  "    Motor :ORA  Base :  Servidor : R1     Protocolo: DCOM", QColor(255, 0, 0)},
        MotorCase{"SqlServer", "MSSQL", false,
                  "    Motor :MSSQL  Base :R1  Servidor : R2     Protocolo: DCOM",
                  QColor(0, 0, 255)},
        MotorCase{"Postgres", "PG", false,
                  "    Motor :PG  Base :R1  Servidor : R2     Protocolo: DCOM", QColor(0, 128, 0)},
        MotorCase{"TracingWins", "ORA", true,
                  "    Motor :ORA  Base :  Servidor : R1     Protocolo: DCOM", QColor(255, 255, 6)},
        MotorCase{"OtherEngine", "DB2", false,
                  "    Motor :DB2  Base :R1  Servidor : R2     Protocolo: DCOM", QColor()}));

}  // namespace
