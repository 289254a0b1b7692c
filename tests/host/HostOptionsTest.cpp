/*
 * Checks how the menu reads its command line and what it hands to a module. Linea builds a line,
 * LeerOpciones turns it into options or an error message, and the later tests pass those options
 * on to ArgumentosCarga and the missing-data checks. Separate tables cover the condition built
 * from keys and the search for a module library in a folder. The size texts sent to a module come
 * back through the shared variable recibido, because the callback has no context argument.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "host/HostOptions.h"
#include "host/ModuleLibrary.h"
#include "platform/win/HostString.h"

namespace {

using host::THostOptions;

// Puts the program name first, as in a real argument list; the "sin_nada" case holds nothing else
// and must still be accepted.
QStringList Linea(std::initializer_list<const char*> partes) {
  QStringList linea{QStringLiteral("zentia-menu")};
  for (const char* p : partes) linea << QString::fromUtf8(p);
  return linea;
}

// `error` is looked at only when `valida` is false, so the valid rows leave it empty.
struct CasoOpciones {
  const char* nombre;
  QStringList linea;
  bool valida;
  const char* error;  // a piece of the message when not valid
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// CasoOpciones; without it a failing case would print as raw bytes.
void PrintTo(const CasoOpciones& c, std::ostream* os) { *os << c.nombre; }

class LecturaOpciones : public ::testing::TestWithParam<CasoOpciones> {};

TEST_P(LecturaOpciones, AceptaOExplica) {
  const auto& c = GetParam();
  const host::TLecturaOpciones lectura = host::LeerOpciones(c.linea);
  EXPECT_EQ(lectura.opciones.has_value(), c.valida) << lectura.error.toStdString();
  if (!c.valida) {
    EXPECT_TRUE(lectura.error.contains(QString::fromUtf8(c.error))) << lectura.error.toStdString();
    // A password given on the command line is never repeated back.
    EXPECT_FALSE(lectura.error.contains(QStringLiteral("secreta")));
  }
}

// Each `nombre` becomes the end of a test name, so it must be unique and use letters, digits and
// underscores. The two password rows carry "secreta", the word the test body searches for in the
// message; change both together.
INSTANTIATE_TEST_SUITE_P(
    Menu, LecturaOpciones,
    ::testing::Values(
        CasoOpciones{"todas",
                     Linea({"--usuario", "JPEREZ", "--empresa", "1", "--tipo", "d",
                            "--servidor=srv:8443", "--condicion", "AND X = 1"}),
                     true, ""},
        CasoOpciones{"sin_nada", Linea({}), true, ""},
        CasoOpciones{"clave_en_linea", Linea({"--usuario", "JPEREZ", "--clave", "secreta"}), false,
                     "no se acepta"},
        CasoOpciones{"clave_igual", Linea({"--password=secreta"}), false, "no se acepta"},
        CasoOpciones{"desconocida", Linea({"--nada", "1"}), false, "Opción desconocida: --nada"},
        CasoOpciones{"sin_valor", Linea({"--usuario"}), false, "Falta el valor"},
        CasoOpciones{"pdf", Linea({"--pdf", "listado.pdf"}), true, ""},
        CasoOpciones{"pdf_y_captura", Linea({"--pdf", "l.pdf", "--screenshot", "c.png"}), false,
                     "no ambos"},
        CasoOpciones{"tipo_malo", Linea({"--tipo", "X"}), false, "Tipo de usuario no válido"},
        CasoOpciones{"empresa_mala", Linea({"--empresa", "1;2"}), false,
                     "Código de empresa no válido"},
        CasoOpciones{"modulo_con_carpeta", Linea({"--modulo", "../lib/libx.so"}), false,
                     "Nombre de módulo no válido"}),
    [](const auto& info) { return std::string(info.param.nombre); });

// A run that shows nothing is told from every form of its option, as the one reader reads it.
TEST(LecturaOpciones, SinPantallaEnTodasLasFormas) {
  const struct {
    QStringList linea;
    bool sinPantalla;
  } casos[] = {
      {Linea({"--screenshot", "c.png"}), true},
      {Linea({"--screenshot=c.png"}), true},
      {Linea({"--usuario=JPEREZ", "--pdf=l.pdf"}), true},
      {Linea({"--help"}), true},
      {Linea({"--usuario", "JPEREZ"}), false},
      {Linea({"--screenshot="}), false},  // no file: the window is shown
      {Linea({"--screenshot=c.png", "--nada"}), false},  // refused: said on the screen's side
  };
  // The whole reading goes to SinPantalla, refused ones included, so it has to cope with a reading
  // that has no options.
  for (const auto& c : casos)
    EXPECT_EQ(host::SinPantalla(host::LeerOpciones(c.linea)), c.sinPantalla)
        << c.linea.join(' ').toStdString();
}

// A condition without quotes is trimmed and wrapped, so "  AND COD_EMPL = 5 " loses its outer
// blanks and gains a pair of quotes. Text that already has quoted terms passes unchanged, and so
// does blank text, which keeps its three spaces.
TEST(ArgumentosCarga, LaCondicionLlegaComoUnSoloTermino) {
  const struct {
    const char* dada;
    const char* enviada;
  } casos[] = {
      {"AND COD_EMPL = 5", "\"AND COD_EMPL = 5\""},
      {"  AND COD_EMPL = 5 ", "\"AND COD_EMPL = 5\""},
      {"x \"AND COD_CONC = 3\" \"AND Y = 1\"", "x \"AND COD_CONC = 3\" \"AND Y = 1\""},
      {"", ""},
      {"   ", "   "},
  };
  for (const auto& c : casos) EXPECT_EQ(host::CondicionComoTermino(c.dada), c.enviada) << c.dada;
}

TEST(ArgumentosCarga, NueveArgumentosEnSuOrden) {
  const host::TLecturaOpciones lectura =
      host::LeerOpciones(Linea({"--usuario", " JPEREZ ", "--empresa", "12", "--tipo", "c",
                                "--contexto", "ctx", "--condicion", "\"AND COD_EMPL = 5\""}));
  // An assertion that stops the test, since the lines below dereference the optional.
  ASSERT_TRUE(lectura.opciones);
  // The blanks around " JPEREZ " are gone, company "12" and type "c" arrive joined as "12C", and
  // version and date share one argument, split by a semicolon.
  EXPECT_EQ(host::ArgumentosCarga(*lectura.opciones, "clave", "1.0.0", "22/12/2026 10:00:00"),
            (QStringList{"DCOM", "ctx", "", "JPEREZ", "clave", "12C", "\"AND COD_EMPL = 5\"",
                         "1.0.0;22/12/2026 10:00:00"}));
  // The password is passed beside the options, so the same complete options pass with one and fail
  // without it.
  EXPECT_FALSE(host::FaltanDatosIngreso(*lectura.opciones, "clave"));
  EXPECT_TRUE(host::FaltanDatosIngreso(*lectura.opciones, ""));
  EXPECT_EQ(host::DatoFaltante(*lectura.opciones, ""), "la clave");
  // Each row names one field to blank in a fresh copy, so the text expected can only refer to that
  // field.
  const std::pair<QString THostOptions::*, const char*> datos[] = {
      {&THostOptions::usuario, "el usuario"},
      {&THostOptions::empresa, "la empresa"},
      {&THostOptions::tipo, "el tipo de usuario"}};
  for (const auto& [dato, falta] : datos) {
    THostOptions incompleto = *lectura.opciones;
    incompleto.*dato = " ";
    // Makes the type empty instead of a blank in the last row; in the other rows it is already "C"
    // and stays so.
    incompleto.tipo = incompleto.tipo.trimmed();
    EXPECT_TRUE(host::FaltanDatosIngreso(incompleto, "clave"));
    EXPECT_EQ(host::DatoFaltante(incompleto, "clave"), falta);
  }
}

// Keys and values pair up by position; an empty `condicion` means that the input must give no
// condition at all.
struct CasoLlaves {
  const char* nombre;
  QStringList llaves, valores;
  const char* condicion;
};
void PrintTo(const CasoLlaves& c, std::ostream* os) { *os << c.nombre; }

class CondicionLlaves : public ::testing::TestWithParam<CasoLlaves> {};

TEST_P(CondicionLlaves, UnTerminoEntreComillasOVacio) {
  const auto& c = GetParam();
  EXPECT_EQ(host::CondicionLlaves(c.llaves, c.valores), QString::fromUtf8(c.condicion));
}

// Values are quoted even when numeric, and a single quote inside is doubled: O'Neil becomes
// 'O''Neil'. A double quote in a value would end the surrounding term early, so it voids the
// condition, as do a key that is not a plain name and lists of different lengths.
INSTANTIATE_TEST_SUITE_P(
    Menu, CondicionLlaves,
    ::testing::Values(
        CasoLlaves{"una", {"COD_EMPL"}, {"5"}, "\"AND COD_EMPL = '5'\""},
        CasoLlaves{"dos",
                   {"COD_EMPL", "NRO_CONT"},
                   {"5", "1"},
                   "\"AND COD_EMPL = '5' AND NRO_CONT = '1'\""},
        CasoLlaves{"comilla_doblada", {"NOM_EMPL"}, {"O'Neil"}, "\"AND NOM_EMPL = 'O''Neil'\""},
        CasoLlaves{"llave_con_sql", {"1=1 OR X"}, {"5"}, ""},
        CasoLlaves{"valor_con_comilla_doble", {"X"}, {"a\" OR \"b"}, ""},
        CasoLlaves{"cuentas_distintas", {"X", "Y"}, {"1"}, ""},
        CasoLlaves{"sin_llaves", {}, {}, ""}),
    [](const auto& info) { return std::string(info.param.nombre); });

class ModuloDePrograma : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    QFile f(dir_.filePath("libRIrAziri.so"));
    // Opening for writing creates the file and leaves it empty: the search goes by file name and
    // does not load the library.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QTemporaryDir dir_;
};

TEST_F(ModuloDePrograma, SoloUnaBibliotecaDeLaCarpeta) {
  // The match ignores case but returns the spelling on disk, so "rirazirI.DLL" gives "RIrAziri".
  // Windows and Unix folders are both dropped, and a name with no library in the folder gives an
  // empty text.
  const struct {
    const char* programa;
    const char* modulo;
  } casos[] = {
      {"RIrAziri.dll", "RIrAziri"},
      {"c:\\Zentia\\Modulos\\rirazirI.DLL", "RIrAziri"},
      {"/opt/otro/libRIrAziri.so", "RIrAziri"},
      {"RIrAziri", "RIrAziri"},
      {"Otro.dll", ""},
      {"../RIrAziri", "RIrAziri"},  // the folder is dropped: only the name counts
      {"RIrAziri; rm -rf ~", ""},
      {"", ""},
  };
  for (const auto& c : casos)
    EXPECT_EQ(host::ModuloDePrograma(c.programa, dir_.path()), QString(c.modulo)) << c.programa;
  EXPECT_EQ(host::CarpetaModulos("/opt/zentia/bin"), "/opt/zentia/lib");
}

// What the module's CambiarTamanoW receives from the menu.
struct Recibido {
  QString alto, ancho;
  std::int32_t refAlto = 0, cuentaAlto = 0;
  std::uint16_t elemento = 0, pagina = 0;
};
// Written by RegistrarTamano and read by the test once the call has returned.
Recibido recibido;

void RegistrarTamano(const char16_t* alto, const char16_t* ancho) {
  const win::HostStringView a(alto), b(ancho);
  // Filled by position: this list must follow the field order of Recibido. The header values are
  // taken from the height only.
  recibido = {a.toQString(), b.toQString(),   a.refCount(),
              a.length(),    a.elementSize(), a.codePage()};
}

TEST(ReenviarTamano, TextosDecimalesConLaDisposicionDelMenu) {
  host::ReenviarTamano(&RegistrarTamano, 600, 1024);
  EXPECT_EQ(recibido.alto, "600");
  EXPECT_EQ(recibido.ancho, "1024");
  // Counts characters, not bytes: "600" gives 3, with elements of 2 bytes each.
  EXPECT_EQ(recibido.cuentaAlto, 3);
  EXPECT_EQ(recibido.refAlto, 1);
  EXPECT_EQ(recibido.elemento, 2);
  EXPECT_EQ(recibido.pagina, 1200);
}

}  // namespace
