#pragma once
// The menu's command line and the session it hands to a module: the options, the nine load
// arguments built from them, and the names a linked program may be opened by.

#include <QString>
#include <QStringList>
#include <optional>

namespace host {

// The default module of the menu.
inline constexpr const char* kModuloPredeterminado = "RIrAziri";

struct THostOptions {
  QString modulo = QString::fromLatin1(kModuloPredeterminado);  // library name, no folder
  QString usuario;
  QString empresa;  // company code digits
  QString tipo;     // user-type letter: C, D or A
  QString protocolo = QStringLiteral("DCOM");
  QString servidor;         // empty: the embedded server
  QString contexto;         // login context, handed over untouched
  QString condicion;        // the host filter condition
  bool claveStdin = false;  // read the password from standard input
  QString captura;          // --screenshot: PNG of the window, then exit
  QString pdf;              // --pdf: the module's printed list as a PDF, then exit
  // Nobody watches the run (--screenshot or --pdf): no dialog may wait for an answer.
  bool Desatendida() const { return !captura.isEmpty() || !pdf.isEmpty(); }
};

// The command line read into options, or the reason it cannot be used. A password given on
// the command line is refused: it would be visible to every user of the computer.
struct TLecturaOpciones {
  std::optional<THostOptions> opciones;
  QString error;       // Spanish, for the user
  bool ayuda = false;  // --help was asked for
};
TLecturaOpciones LeerOpciones(const QStringList& argumentos);
// Whether the run of a command line so read shows nothing on a screen (--help, --screenshot,
// --pdf in any of their forms), so that it can be drawn offscreen where there is no display.
bool SinPantalla(const TLecturaOpciones& lectura);
// The options' description for --help.
QString TextoAyuda();

// The first login value still missing, as the login dialog asks for it ("el usuario", "la
// clave", "la empresa", "el tipo de usuario"), or "" when the module can be loaded.
QString DatoFaltante(const THostOptions& opciones, const QString& clave);
// The user, password, company and user type are all needed before the module can be
// loaded; true when one of them is missing (the login dialog then asks for them).
bool FaltanDatosIngreso(const THostOptions& opciones, const QString& clave);

// The filter condition as the module reads it: the module keeps one term, and a term with
// blanks must stand in double quotes, so a condition without any quote is put in them
// ("AND COD_EMPL = 5" becomes one term). A condition with quotes, or a blank one, goes as given.
QString CondicionComoTermino(const QString& condicion);

// Load arguments 2 to 9 in their order: protocol, login context, server computer, user,
// password, company followed by the user-type letter, filter condition (CondicionComoTermino) and
// "version;date-time" of the host.
QStringList ArgumentosCarga(const THostOptions& opciones, const QString& clave,
                            const QString& version, const QString& fechaHora);

// The host filter condition that opens a linked program on its keys, as one double-quoted
// term (the module keeps one quoted term whole): "AND KEY = 'value'" for each key, the
// value's single quotes doubled. Empty when there are no keys, the counts differ, a key is
// not a plain column name (letters, digits, "_", not starting with a digit) or a value holds
// a double quote.
QString CondicionLlaves(const QStringList& llaves, const QStringList& valores);

// The module library a linked program names: the program's file name without folder and
// ending ("c:\\Zentia\\Modulos\\RIrAziri.dll" gives "RIrAziri"), kept only when it is a
// plain name (letters, digits, "_", "-", ".") and lib<name>.so stands in `carpetaModulos`
// (letter case aside; the library's own spelling is answered). Empty otherwise.
QString ModuloDePrograma(const QString& programa, const QString& carpetaModulos);

// The folder of the module libraries: the "lib" folder beside the program's own folder.
QString CarpetaModulos(const QString& carpetaPrograma);

}  // namespace host
