/*
 * Starts a further menu process for each program a module asks to open. The module calls Lanzar,
 * which converts its texts and passes them to Abrir; Abrir checks them, starts the process and
 * writes the password to its input. The processes are children of the TProgramasVinculados object,
 * so they end with it.
 */
#include "host/LinkedPrograms.h"

#include <QProcess>

#include "platform/win/Utf16.h"

namespace host {

QStringList ArgumentosVinculado(const THostOptions& opciones, const QString& modulo,
                                const QString& condicion) {
  // Empty values are passed too: without "--protocolo" the new process would fall back to its
  // default, DCOM. The capture and PDF options are left out, so the linked program opens as an
  // ordinary window.
  QStringList argumentos{QStringLiteral("--modulo"),     modulo,
                         QStringLiteral("--usuario"),    opciones.usuario,
                         QStringLiteral("--empresa"),    opciones.empresa,
                         QStringLiteral("--tipo"),       opciones.tipo,
                         QStringLiteral("--protocolo"),  opciones.protocolo,
                         QStringLiteral("--servidor"),   opciones.servidor,
                         QStringLiteral("--contexto"),   opciones.contexto,
                         QStringLiteral("--condicion"),  condicion,
                         QStringLiteral("--clave-stdin")};
  return argumentos;
}

TProgramasVinculados::TProgramasVinculados(const THostOptions& opciones, const QString& clave,
                                           const QString& programa, const QString& carpetaModulos,
                                           QObject* parent)
    : QObject(parent),
      opciones_(opciones),
      clave_(clave),
      programa_(programa),
      carpetaModulos_(carpetaModulos) {}

TProgramasVinculados::~TProgramasVinculados() {
  // Each process is given up to 3 seconds to end by itself, one after another. One still running
  // then is killed when its QProcess is destroyed.
  for (QProcess* proceso : findChildren<QProcess*>()) {
    proceso->terminate();
    proceso->waitForFinished(3000);
  }
}

bool TProgramasVinculados::Abrir(const QString& programa, const QStringList& llaves,
                                 const QStringList& valores) {
  const QString modulo = ModuloDePrograma(programa, carpetaModulos_);
  const QString condicion = CondicionLlaves(llaves, valores);
  if (modulo.isEmpty() || condicion.isEmpty()) return false;
  auto* proceso = new QProcess(this);
  proceso->setProcessChannelMode(QProcess::ForwardedChannels);
  // A finished process frees its own object. One that fails to start never emits finished, hence
  // the delete below.
  connect(proceso, &QProcess::finished, proceso, &QObject::deleteLater);
  proceso->start(programa_, ArgumentosVinculado(opciones_, modulo, condicion));
  if (!proceso->waitForStarted()) {
    delete proceso;
    return false;
  }
  // LeerClave in the new process reads a single line, so the password ends with a line break.
  proceso->write((clave_ + u'\n').toUtf8());
  proceso->closeWriteChannel();
  return true;
}

int TProgramasVinculados::Lanzar(void* context, const char16_t* programa, const char16_t*,
                                 int count, const char16_t* const* llaves,
                                 const char16_t* const* valores) {
  auto* vinculados = static_cast<TProgramasVinculados*>(context);
  // A count of 0 passes here but is refused by Abrir, since no keys make no condition.
  if (!vinculados || count < 0) return 0;
  QStringList nombres, textos;
  for (int i = 0; i < count; ++i) {
    nombres << win::FromUtf16(llaves[i]);
    textos << win::FromUtf16(valores[i]);
  }
  try {
    return vinculados->Abrir(win::FromUtf16(programa), nombres, textos) ? 1 : 0;
  } catch (...) {
    return 0;
  }
}

}  // namespace host
