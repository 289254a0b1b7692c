/*
 * Finds a program's help document and hands it to the desktop, writing an HTML page when there is
 * no usable document name; it also starts the calculator and shows the about box. The configured
 * folder is read from the ini file on each call and stays in its Windows or web form until
 * RutaLocal maps it to this machine. AbrirAyuda joins the pieces: it looks up the name through the
 * caller's dataset, checks it, then tries the configured folder and, for local folders, the
 * installed one.
 */
#include "src/framework/Help.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringList>
#include <QUrl>

#include "platform/kit/FrmGnAcerc.h"
#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "platform/win/Library.h"
#include "platform/win/Shell.h"
#include "platform/win/ZentiaPath.h"

namespace framework {

namespace {

// Serves as the default for a missing key, so a file that holds this very word is treated like one
// without the key.
const QString kSinServidor = QStringLiteral("ERROR");

bool EsUrl(const QString& ruta) {
  return ruta.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
         ruta.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A document name that stays inside the help folder: relative, without ".." pieces.
bool NombreDentroDeCarpeta(const QString& nombre) {
  // Separators are unified first so that one split sees both kinds: "a\..\b" gives the pieces a,
  // .. and b and is refused, while "a..b.pdf" is a single piece and passes.
  QString n = nombre;
  n.replace(u'\\', u'/');
  if (n.startsWith(u'/') || (n.size() > 1 && n[1] == u':')) return false;
  const QStringList piezas = n.split(u'/');
  return !piezas.contains(QStringLiteral(".."));
}

// Text as HTML: the markup characters escaped and everything beyond ASCII as a numeric
// reference, so the page reads the same whatever encoding the browser assumes.
QString HtmlEscapado(const QString& texto) {
  QString salida;
  // Goes by code point and not by UTF-16 unit, so a character stored as a surrogate pair gives one
  // reference, not two halves.
  for (const char32_t c : texto.toUcs4()) {
    if (c == U'<')
      salida += QStringLiteral("&lt;");
    else if (c == U'>')
      salida += QStringLiteral("&gt;");
    else if (c == U'&')
      salida += QStringLiteral("&amp;");
    else if (c == U'"')
      salida += QStringLiteral("&quot;");
    else if (c < 0x80)
      salida += QChar(char16_t(c));
    else
      salida += QStringLiteral("&#%1;").arg(uint(c));
  }
  return salida;
}

}  // namespace

QString RutaLocal(const QString& rutaWindows) {
  if (rutaWindows.startsWith(QLatin1String("\\\\")) ||
      rutaWindows.startsWith(QLatin1String("//"))) {
    // A share "\\server\share\rest": the workstation mounts its shares under /mnt.
    QString resto = rutaWindows.mid(2);
    resto.replace(u'\\', u'/');
    return QDir::cleanPath(QStringLiteral("/mnt/") + resto);
  }
  return win::MapPath(rutaWindows);
}

namespace {

// The help folder as the settings give it: a Windows path or a web address.
QString CarpetaAyudaConfigurada() {
  const win::TIniFile ini(QString::fromLatin1(kArchivoHelpIni));
  QString servidor =
      ini.ReadString(QStringLiteral("AYUDAS"), QStringLiteral("ServidorWeb"), kSinServidor)
          .trimmed();
  if (servidor.isEmpty() || servidor == kSinServidor) return QStringLiteral("C:\\Zentia\\Ayuda");
  if (EsUrl(servidor)) {
    while (servidor.endsWith(u'/') || servidor.endsWith(u'\\')) servidor.chop(1);
    return servidor + QStringLiteral("/Ayudas");
  }
  // The size limit keeps a drive root such as "D:\" from being cut to "D:", while "D:\Datos\"
  // becomes "D:\Datos" before the subfolder is added.
  while (servidor.size() > 3 && (servidor.endsWith(u'\\') || servidor.endsWith(u'/')))
    servidor.chop(1);
  return servidor + QStringLiteral("\\Ayudas");
}

}  // namespace

QString CarpetaAyuda() {
  const QString carpeta = CarpetaAyudaConfigurada();
  return EsUrl(carpeta) ? carpeta : RutaLocal(carpeta);
}

QString EscribirPaginaErrorAyuda(const QString& detalle) {
  const QString ruta = win::MapPath(QString::fromLatin1(kPaginaErrorAyuda));
  const QStringList lineas = {
      QStringLiteral("<html>"),
      QStringLiteral("\t<head>"),
      QStringLiteral("\t\t<title>Zentia HCM</title>"),
      QStringLiteral("\t</head>"),
      QStringLiteral("\t<body bgcolor=\"#cbdbea\">"),
      QStringLiteral("\t  <h1><font face=\"Arial\" size=\"3\"><b>No fue posible localizar el "
                     "archivo de ayuda seleccionado</b></font></h1>"),
      QStringLiteral("\t  <p><font face=\"Arial\" size=\"2\">") + HtmlEscapado(detalle) +
          QStringLiteral("</font>"),
      QStringLiteral("\t</body>"),
      QStringLiteral("</html>"),
  };
  // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed write
  // leaves the previous page in place.
  QSaveFile archivo(ruta);
  const QByteArray contenido = (lineas.join(u'\n') + u'\n').toUtf8();
  // The order matters: commit runs only after a complete write, which is measured in UTF-8 bytes,
  // not characters.
  if (!archivo.open(QIODevice::WriteOnly) || archivo.write(contenido) != contenido.size() ||
      !archivo.commit()) {
    throw rtl::EInOutError(QStringLiteral("No fue posible escribir la página de ayuda %1: %2")
                               .arg(QDir::toNativeSeparators(ruta), archivo.errorString()));
  }
  return ruta;
}

QString CarpetaAyudaInstalada() {
  return QDir::cleanPath(win::ModuleDirectory() + QStringLiteral("/../share/zentia/Ayuda"));
}

TAyudaAbierta AbrirAyuda(data::SClientDataSet& cdsTemporal, const QString& codProg) {
  const QString carpeta = CarpetaAyudaConfigurada();
  // The caller's dataset is borrowed: whatever it had open is closed, its statement is replaced,
  // and it is left closed after the lookup.
  cdsTemporal.Close();
  cdsTemporal.SetCommandText(
      QStringLiteral(" select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) "));
  cdsTemporal.Params().ParamByName(QStringLiteral("P_COD_PROG")).SetAsString(codProg);
  cdsTemporal.Open();
  QString documento;
  // No row and a blank rtf_help both leave the name empty and so take the same branch below.
  if (!cdsTemporal.IsEmpty())
    documento = cdsTemporal.FieldByName(QStringLiteral("rtf_help"))->AsString().trimmed();
  cdsTemporal.Close();

  QString ruta;
  if (documento.isEmpty()) {
    // A failed page write here raises to the caller, unlike the one for a document that was not
    // found.
    ruta = EscribirPaginaErrorAyuda(QString());
  } else if (!NombreDentroDeCarpeta(documento)) {
    ruta = EscribirPaginaErrorAyuda(
        QStringLiteral("El documento de ayuda del programa no es válido: ") + documento);
  } else if (EsUrl(carpeta)) {
    QString nombre = documento;
    nombre.replace(u'\\', u'/');
    // The slash is exempt from encoding so that subfolders survive: "Guias\Alta 1.pdf" becomes
    // "Guias/Alta%201.pdf". A web document is not checked for existence; the address goes straight
    // to the shell.
    ruta = carpeta + u'/' + QString::fromUtf8(QUrl::toPercentEncoding(nombre, "/"));
  } else {
    ruta = RutaLocal(carpeta + u'\\' + documento);
    if (!QFileInfo::exists(ruta)) {
      QString nombre = documento;
      nombre.replace(u'\\', u'/');
      const QString instalada = CarpetaAyudaInstalada() + u'/' + nombre;
      if (QFileInfo::exists(instalada)) {
        ruta = instalada;
      } else {
        const QString problema =
            QStringLiteral(
                "No se encontró el documento de ayuda \"%1\": no está en la carpeta "
                "de ayudas (%2) ni entre las ayudas instaladas con el programa.")
                .arg(documento, QDir::toNativeSeparators(QFileInfo(ruta).absolutePath()));
        // The write error is swallowed so that the caller still gets the reason the document was
        // not found; ruta then names the missing document, not the page.
        try {
          return {EscribirPaginaErrorAyuda(problema), problema};
        } catch (const rtl::EInOutError&) {
          return {ruta, problema};
        }
      }
    }
  }
  // Web addresses, found documents and the pages for a blank or refused name all meet here. An
  // empty problema means the shell took the path, even when that path is the error page.
  if (win::CurrentShell().OpenDocument(ruta)) return {ruta, QString()};
  const QString tipo = QFileInfo(ruta).suffix().toUpper();
  return {ruta, QStringLiteral("No fue posible mostrar el documento de ayuda \"%1\": no hay un "
                               "programa instalado que abra los documentos %2.")
                    .arg(QDir::toNativeSeparators(ruta),
                         tipo.isEmpty() ? QStringLiteral("de ese tipo") : tipo)};
}

bool AbrirCalculadora() {
  QString programa = qEnvironmentVariable("ZENTIA_CALCULATOR").trimmed();
  // A variable holding only blanks counts as unset.
  if (programa.isEmpty()) programa = QStringLiteral("gnome-calculator");
  return win::CurrentShell().StartProgram(programa, {});
}

void MostrarAcercaDe(QWidget* owner, const QString& titulo, const QString& codProg,
                     const QString& versionHost, const QString& fechaHost,
                     const QString& fechaServidor, const QString& versionServidor) {
  // Declared before the dialog, so its destructor runs after the dialog's, also when an exception
  // leaves the function.
  const kit::TCursorsRestoredAtEnd cursor;
  kit::TFrmGnAcerc acerca(owner);
  // The host date goes before the host version here, the reverse of this function's own
  // parameters; all are QString, so a swap would still compile.
  acerca.PGn_Acercade(titulo, codProg, fechaHost, versionHost, fechaServidor, versionServidor);
  kit::ShowModal(acerca);
}

}  // namespace framework
