/*
 * Turns the command line into checked options and builds from them the texts handed to a module.
 * LeerOpciones first collects the raw values in one loop and checks them afterwards, so the
 * options may come in any order. The login values it leaves empty are found by DatoFaltante, and
 * once they are filled in ArgumentosCarga lays them out for the load. CondicionLlaves and
 * ModuloDePrograma serve linked programs and answer with an empty string for input they cannot
 * use. The functions share no changing state.
 */
#include "host/HostOptions.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace host {

namespace {

// A column name stands bare in the condition, with no quotes or escaping as a value has, so its
// form is checked here.
bool NombreColumna(const QString& texto) {
  static const QRegularExpression patron(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  return patron.match(texto).hasMatch();
}

}  // namespace

TLecturaOpciones LeerOpciones(const QStringList& argumentos) {
  THostOptions o;
  TLecturaOpciones lectura;
  struct TValor {
    const char* nombre;
    QString* destino;
  };
  const TValor valores[] = {
      {"--modulo", &o.modulo},     {"--usuario", &o.usuario},     {"--empresa", &o.empresa},
      {"--tipo", &o.tipo},         {"--protocolo", &o.protocolo}, {"--servidor", &o.servidor},
      {"--contexto", &o.contexto}, {"--condicion", &o.condicion}, {"--screenshot", &o.captura},
      {"--pdf", &o.pdf}};
  // Argument 0 is the program's own name.
  for (qsizetype i = 1; i < argumentos.size(); ++i) {
    QString nombre = argumentos[i];
    std::optional<QString> valor;
    // Cutting at the first "=" leaves later ones in the value: "--condicion=AND A = 5" gives
    // "--condicion" and "AND A = 5". "--pdf=" gives an empty value, which still counts as given.
    if (const qsizetype igual = nombre.indexOf(u'='); nombre.startsWith(u"--") && igual > 0) {
      valor = nombre.mid(igual + 1);
      nombre.truncate(igual);
    }
    // Help ends the reading at once, with neither options nor an error set.
    if (nombre == u"--help" || nombre == u"-h") {
      lectura.ayuda = true;
      return lectura;
    }
    if (nombre == u"--clave-stdin") {
      o.claveStdin = true;
      continue;
    }
    // The name has been cut at "=" by now, so "--clave=x" is refused as well as "--clave x". The
    // message does not repeat what was typed.
    if (nombre == u"--clave" || nombre == u"--password") {
      lectura.error = QStringLiteral(
          "La clave no se acepta en la línea de órdenes: use --clave-stdin, la variable "
          "ZENTIA_PASSWORD o el diálogo de ingreso.");
      return lectura;
    }
    const TValor* opcion = nullptr;
    // Each entry points at a field of `o`, so the store after the loop needs no case per option.
    // An option given twice keeps its last value.
    for (const TValor& v : valores)
      if (nombre == QLatin1String(v.nombre)) opcion = &v;
    if (!opcion) {
      lectura.error = QStringLiteral("Opción desconocida: %1").arg(nombre);
      return lectura;
    }
    // The next argument is taken whatever it holds, even when empty. ArgumentosVinculado relies on
    // this to pass on empty options.
    if (!valor) {
      if (i + 1 >= argumentos.size()) {
        lectura.error = QStringLiteral("Falta el valor de la opción %1").arg(nombre);
        return lectura;
      }
      valor = argumentos[++i];
    }
    *opcion->destino = *valor;
  }
  if (!o.captura.isEmpty() && !o.pdf.isEmpty()) {
    lectura.error = QStringLiteral("Use --screenshot o --pdf, no ambos a la vez.");
    return lectura;
  }
  // " c" is taken as "C". An empty type passes, since the login dialog can still ask for it.
  o.tipo = o.tipo.trimmed().toUpper();
  if (!o.tipo.isEmpty() && o.tipo != u"C" && o.tipo != u"D" && o.tipo != u"A") {
    lectura.error = QStringLiteral("Tipo de usuario no válido: %1 (C, D o A)").arg(o.tipo);
    return lectura;
  }
  // The company is not trimmed before the check, so " 5" is refused. An empty one is left for the
  // login dialog.
  if (!o.empresa.isEmpty() &&
      !QRegularExpression(QStringLiteral("^[0-9]+$")).match(o.empresa).hasMatch()) {
    lectura.error = QStringLiteral("Código de empresa no válido: %1").arg(o.empresa);
    return lectura;
  }
  // "--modulo=" can empty the default name. A separator would make the name point into another
  // folder.
  if (o.modulo.isEmpty() || o.modulo.contains(u'/') || o.modulo.contains(u'\\')) {
    lectura.error = QStringLiteral("Nombre de módulo no válido: %1").arg(o.modulo);
    return lectura;
  }
  // The options are set only here, so a reading that has them has passed all the checks above.
  lectura.opciones = o;
  return lectura;
}

bool SinPantalla(const TLecturaOpciones& lectura) {
  return lectura.ayuda || (lectura.opciones && lectura.opciones->Desatendida());
}

QString TextoAyuda() {
  return QStringLiteral(
      "zentia-menu: abre un módulo de Zentia con la sesión del usuario.\n"
      "\n"
      "  --usuario CODIGO     usuario de Zentia\n"
      "  --empresa NUMERO     empresa de ingreso\n"
      "  --tipo LETRA         tipo de usuario: C, D o A\n"
      "  --protocolo TEXTO    protocolo de conexión (DCOM)\n"
      "  --servidor EQUIPO    servidor de aplicaciones host:puerto (vacío: base local)\n"
      "  --condicion TEXTO    condición de filtro, \"AND CAMPO = valor\"\n"
      "  --contexto TEXTO     contexto de ingreso\n"
      "  --modulo NOMBRE      módulo a abrir (RIrAziri)\n"
      "  --clave-stdin        lee la clave de la entrada estándar\n"
      "  --screenshot ARCHIVO guarda la ventana en un PNG y termina\n"
      "  --pdf ARCHIVO        imprime el listado del módulo (todas las filas de la empresa)\n"
      "                       en un PDF y termina\n"
      "\n"
      "La clave se lee de --clave-stdin, de la variable ZENTIA_PASSWORD o del diálogo de\n"
      "ingreso; nunca de la línea de órdenes.\n");
}

// The order of the checks decides which value is named when several are missing. The password is
// not trimmed: one made of blanks counts as given.
QString DatoFaltante(const THostOptions& opciones, const QString& clave) {
  if (opciones.usuario.trimmed().isEmpty()) return QStringLiteral("el usuario");
  if (clave.isEmpty()) return QStringLiteral("la clave");
  if (opciones.empresa.trimmed().isEmpty()) return QStringLiteral("la empresa");
  if (opciones.tipo.isEmpty()) return QStringLiteral("el tipo de usuario");
  return QString();
}

bool FaltanDatosIngreso(const THostOptions& opciones, const QString& clave) {
  return !DatoFaltante(opciones, clave).isEmpty();
}

QString CondicionComoTermino(const QString& condicion) {
  if (condicion.trimmed().isEmpty() || condicion.contains(u'"')) return condicion;
  return u'"' + condicion.trimmed() + u'"';
}

QStringList ArgumentosCarga(const THostOptions& opciones, const QString& clave,
                            const QString& version, const QString& fechaHora) {
  // The module takes these by position, so an empty value must keep its place. Company "12" and
  // type "C" travel joined as "12C".
  return {opciones.protocolo,
          opciones.contexto,
          opciones.servidor,
          opciones.usuario.trimmed(),
          clave,
          opciones.empresa.trimmed() + opciones.tipo,
          CondicionComoTermino(opciones.condicion),
          version + u';' + fechaHora};
}

QString CondicionLlaves(const QStringList& llaves, const QStringList& valores) {
  // One unusable key empties the whole condition, because leaving that key out would select more
  // rows than the caller asked for.
  if (llaves.isEmpty() || llaves.size() != valores.size()) return {};
  QString condicion;
  for (qsizetype i = 0; i < llaves.size(); ++i) {
    // The whole condition travels as one quoted term: a double quote would end it.
    if (!NombreColumna(llaves[i]) || valores[i].contains(u'"')) return {};
    QString valor = valores[i];
    // The value D'AB becomes 'D''AB' in the condition, so its quote does not end the text.
    valor.replace(u'\'', QStringLiteral("''"));
    // The two-value form of arg() fills both places in one pass, so a "%1" inside a value stays as
    // it is.
    condicion += QStringLiteral(" AND %1 = '%2'").arg(llaves[i], valor);
  }
  // Trimming drops the blank before the first AND.
  return u'"' + condicion.trimmed() + u'"';
}

QString ModuloDePrograma(const QString& programa, const QString& carpetaModulos) {
  QString nombre = programa.trimmed();
  // With no separator both searches give -1, and mid(0) keeps the whole name.
  nombre = nombre.mid(qMax(nombre.lastIndexOf(u'/'), nombre.lastIndexOf(u'\\')) + 1);
  if (nombre.endsWith(QLatin1String(".dll"), Qt::CaseInsensitive)) {
    nombre.chop(4);
  } else if (nombre.endsWith(QLatin1String(".so"))) {
    // The "lib" prefix is dropped only together with ".so"; a ".dll" name that starts with "lib"
    // keeps it.
    nombre.chop(3);
    if (nombre.startsWith(QLatin1String("lib"))) nombre = nombre.mid(3);
  }
  // The first character may not be "." or "-", so a name such as ".." finds no module.
  static const QRegularExpression patron(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
  if (!patron.match(nombre).hasMatch()) return {};
  // Windows names are matched without regard to letter case; the library's own spelling wins.
  const QStringList bibliotecas =
      QDir(carpetaModulos).entryList({QStringLiteral("lib*.so")}, QDir::Files);
  for (const QString& archivo : bibliotecas) {
    // The 6 counts "lib" and ".so": "libRIrAziri.so" has 14 characters, which leaves the 8 of
    // "RIrAziri".
    const QString propio = archivo.mid(3, archivo.size() - 6);
    if (propio.compare(nombre, Qt::CaseInsensitive) == 0) return propio;
  }
  return {};
}

QString CarpetaModulos(const QString& carpetaPrograma) {
  // The path is resolved as text, without looking at the disk: "/opt/app/bin" gives
  // "/opt/app/lib".
  return QDir::cleanPath(carpetaPrograma + QStringLiteral("/../lib"));
}

}  // namespace host
