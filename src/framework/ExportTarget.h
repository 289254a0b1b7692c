#pragma once
// What the text and XML exports of the maintenance window share: their save dialog
// ("Zentia - Exportar ") and the way they write their file. A file is written beside its
// target and moved over it once complete (kit::ReplaceFile), so a failure or a cancel leaves
// no half file and any older file at the target whole. The destination is opened through a
// seam, so tests can give a writer that fails as a full disk does.

#include <QIODevice>
#include <QString>
#include <functional>
#include <memory>

#include "platform/kit/UserDialogs.h"

namespace framework {

// The two file exports of the "E&xportar" menu, numbered as the window's operation takes them,
// and the desktop database, whose file is chosen in the same dialog.
enum class TTipoExportacion { Texto = 1, Xml = 2, BaseDatos = 3 };

// The save dialog of an export: title "Zentia - Exportar ", the kind's default extension
// ("txt", "xml", "db") and its one filter ("Texto (*.txt)", "Archivos XML (*.xml)", "Base de
// datos (*.db)").
kit::FileDialogOptions OpcionesGuardarExportacion(TTipoExportacion tipo);

// Opens the file being written (a temporary file beside the target) for writing.
using TAbrirDestino = std::function<std::unique_ptr<QIODevice>(const QString& ruta)>;
// The seam in use: a QFile unless a test installed another; null puts back the file.
TAbrirDestino& AbrirDestinoExportacion();

// Writes `path` as a whole: `escribir` fills the opened destination; on success it is moved
// over `path`. Any failure (rtl::EInOutError "No se pudo escribir el archivo <path>: <reason>.
// No se guardó nada y el archivo que había quedó como estaba."), and a cancel (rtl::EAbort),
// leave no file behind.
void EscribirExportacion(const QString& path, const std::function<void(QIODevice&)>& escribir);

// Writes `bytes` to `destino`; rtl::EInOutError with the device's reason when it cannot.
void Escribir(QIODevice& destino, const QByteArray& bytes);

}  // namespace framework
