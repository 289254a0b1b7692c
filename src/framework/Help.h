#pragma once
// The "?" menu's pieces: the program's help document, the calculator and the about box.
//
// Help documents live in a help folder: help.ini's AYUDAS/ServidorWeb plus "\Ayudas", or
// C:\Zentia\Ayuda when the key is missing. Each program names its document in
// GN_PROGR.rtf_help; a program without one gets an error page that is written and shown.

#include <QString>

#include "platform/data/SClientDataSet.h"

class QWidget;

namespace framework {

// The help settings file and the error page (Windows forms, mapped when used).
inline constexpr const char* kArchivoHelpIni = "c:\\Zentia\\Version\\help.ini";
inline constexpr const char* kPaginaErrorAyuda = "c:\\zentia\\zdblocal\\errayuda.html";

// The help folder: help.ini AYUDAS/ServidorWeb ("ERROR" when missing) + "\Ayudas", else
// C:\Zentia\Ayuda. C:\Zentia paths are mapped onto ZENTIA_HOME; a network share
// "\\server\share\..." is taken as mounted under /mnt/server/share/...; any other value
// only has "\" turned into "/".
QString CarpetaAyuda();

// Where a Windows path written in a settings file is on this machine: a C:\Zentia path
// mapped onto ZENTIA_HOME, a share "\\server\share\rest" as /mnt/server/share/rest, other
// paths with "/" for "\".
QString RutaLocal(const QString& rutaWindows);

// Rewrites c:\zentia\zdblocal\errayuda.html whole, the nine lines of the page, with
// `detalle` (HTML-escaped) as its detail text. A folder that does not exist or a write that
// fails raises rtl::EInOutError. Returns the page's local path.
QString EscribirPaginaErrorAyuda(const QString& detalle);

// The help documents shipped with the programs: share/zentia/Ayuda beside the folder of the
// module's binaries (the build lays them out there).
QString CarpetaAyudaInstalada();

// What opening help came to: the document or page opened or written, and, when the user saw
// nothing, why (a Spanish text naming the file and what is missing); empty when the desktop
// took the document.
struct TAyudaAbierta {
  QString ruta;
  QString problema;
};

// Reads GN_PROGR.rtf_help for the program through `cdsTemporal` with the statement
// " select * from gn_progr  where upper (cod_prog) = upper(:P_COD_PROG) " and opens the
// document (help folder + "\" + rtf_help) through the shell seam. A document missing from
// a local help folder is taken from the installed help when it is there; when it is nowhere,
// the error page is written with the reason and nothing is opened. Without a row or a
// document name the error page is written and opened. A document or page no program of the
// desktop opens is reported in `problema` too.
TAyudaAbierta AbrirAyuda(data::SClientDataSet& cdsTemporal, const QString& codProg);

// The calculator command: the program named by ZENTIA_CALCULATOR, else
// "gnome-calculator", started through the shell seam as one program name (never parsed by
// a command interpreter). False when it could not be started.
bool AbrirCalculadora();

// The about box: kit::TFrmGnAcerc with PGn_Acercade(titulo, codProg, fechaHost,
// versionHost, fechaServidor, versionServidor) shown modally; default cursor restored.
void MostrarAcercaDe(QWidget* owner, const QString& titulo, const QString& codProg,
                     const QString& versionHost, const QString& fechaHost,
                     const QString& fechaServidor, const QString& versionServidor);

}  // namespace framework
