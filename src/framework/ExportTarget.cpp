/*
 * Supplies the save dialog options of each export kind and writes the export file through a
 * temporary one. EscribirExportacion opens the temporary file, lets the caller's function fill it
 * and closes it, all inside the kit::ReplaceFile callback, so an exception thrown there reaches
 * ReplaceFile before the target is replaced. Write failures travel as EEscritura, which tells a
 * bare device reason from an error that already has its full message.
 */
#include "src/framework/ExportTarget.h"

#include <QFile>

#include "platform/kit/FileReplace.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/ZentiaPath.h"

namespace framework {

namespace {

// The reason a write failed, carried up to the message that names the target.
class EEscritura : public rtl::EInOutError {
 public:
  using EInOutError::EInOutError;
};

}  // namespace

kit::FileDialogOptions OpcionesGuardarExportacion(TTipoExportacion tipo) {
  kit::FileDialogOptions o;
  o.title = QStringLiteral("Zentia - Exportar ");
  o.folder = win::HomeFolder();
  switch (tipo) {
    case TTipoExportacion::Texto:
      o.defaultSuffix = QStringLiteral("txt");
      o.filter = QStringLiteral("Texto (*.txt)");
      break;
    case TTipoExportacion::Xml:
      o.defaultSuffix = QStringLiteral("xml");
      o.filter = QStringLiteral("Archivos XML (*.xml)");
      break;
    case TTipoExportacion::BaseDatos:
      o.defaultSuffix = QStringLiteral("db");
      o.filter = QStringLiteral("Base de datos (*.db)");
      break;
  }
  return o;
}

TAbrirDestino& AbrirDestinoExportacion() {
  // One instance serves the whole program; it starts empty, which EscribirExportacion takes as the
  // plain file.
  static TAbrirDestino abrir;
  return abrir;
}

void Escribir(QIODevice& destino, const QByteArray& bytes) {
  // A short count fails as well as -1: 60 of 100 bytes written is an error. Empty input passes, as
  // 0 equals 0.
  if (destino.write(bytes) != bytes.size())
    throw EEscritura(destino.errorString().isEmpty() ? QStringLiteral("error de escritura")
                                                     : destino.errorString());
}

void EscribirExportacion(const QString& path, const std::function<void(QIODevice&)>& escribir) {
  try {
    kit::ReplaceFile(path, QStringLiteral("No se pudo escribir el archivo "),
                     [&](const QString& temporal) {
                       std::unique_ptr<QIODevice> destino;
                       if (const TAbrirDestino& abrir = AbrirDestinoExportacion())
                         destino = abrir(temporal);
                       else
                         destino = std::make_unique<QFile>(temporal);
                       // An installed opener may return a device that is already open, so it is
                       // opened here only when needed.
                       if (!destino->isOpen() &&
                           !destino->open(QIODevice::WriteOnly | QIODevice::Truncate))
                         throw EEscritura(destino->errorString());
                       escribir(*destino);
                       // A file keeps part of what it was given until it is closed.
                       if (auto* file = qobject_cast<QFile*>(destino.get());
                           file && !file->flush())
                         throw EEscritura(file->errorString());
                       destino->close();
                     });
  } catch (const EEscritura& e) {
    // Both values go in one arg call, so a "%2" inside the path is not taken for a placeholder.
    throw rtl::EInOutError(
        QStringLiteral("No se pudo escribir el archivo %1: %2. No se guardó nada y el archivo "
                       "que había quedó como estaba.")
            .arg(path, e.Message()));
  } catch (const rtl::EInOutError& e) {
    // ReplaceFile was given the opening words of the message, so only the closing ones are added
    // here.
    throw rtl::EInOutError(e.Message() +
                           QStringLiteral(". No se guardó nada y el archivo que había quedó como "
                                          "estaba."));
  }
}

}  // namespace framework
