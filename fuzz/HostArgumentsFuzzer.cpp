// The host's command line on its way to the module: the menu reads its options and builds
// the nine load arguments, the module keeps one condition from the filter argument and
// splits the ninth (version and date-time), and the window rebuilds the condition into its
// main statement and fills a new row's pairs from it.
//
// Input: the command-line arguments separated by NUL bytes.
#include <QStringList>

#include "fuzz/FuzzSupport.h"
#include "host/HostOptions.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/HostFilter.h"
#include "src/session/SessionArguments.h"

namespace {

void ReadCondition(const QString& condicion) {
  try {
    (void)framework::SentenciaFiltroHost(QStringLiteral("SELECT D.* FROM NM_DESDO D ORDER BY D.COD_EMPL"),
                                         false, framework::PrefijoAlias(QStringLiteral("D")),
                                         QStringLiteral("1"), condicion);
  } catch (const rtl::Exception&) {
  }
  (void)framework::CondicionReconstruida(condicion, QStringLiteral("D."));
  // LlenarDesdeCondicion's walk over the pairs, without a dataset.
  QString cadena = condicion.trimmed();
  if (cadena.isEmpty()) return;
  bool quedan = true;
  while (quedan) {
    QString valor, variable;
    framework::HallarVariyValor(cadena, quedan, valor, variable);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::Bytes(data, size);
  QStringList argumentos{QStringLiteral("zentia-menu")};
  for (const QByteArray& a : bytes.split('\0')) argumentos << QString::fromUtf8(a);

  const host::TLecturaOpciones lectura = host::LeerOpciones(argumentos);
  if (!lectura.opciones) return 0;
  // Load arguments 2 to 9 as the menu hands them over.
  const QStringList carga = host::ArgumentosCarga(*lectura.opciones, QStringLiteral("clave"),
                                                  QStringLiteral("1.0.0"),
                                                  argumentos.value(argumentos.size() - 1));
  if (carga.size() != 8) return 0;
  const QString condicion = session::ExtraerCondicionFiltro(carga[6]);
  (void)session::SepararVersionHost(carga[7]);
  ReadCondition(condicion);
  // The module's readers also meet what another host may send, unquoted.
  ReadCondition(session::ExtraerCondicionFiltro(lectura.opciones->condicion));
  return 0;
}
