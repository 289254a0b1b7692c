/*
 * Collects two one-time start values, one through functions looked up in a DLL and one from the
 * registry, and empties each source in the same pass. The two reads are independent, so one coming
 * back empty does not stop the other. Reading consumes the values, so the returned struct is the
 * caller's only copy.
 */
#include "src/framework/MenuHandOver.h"

#include "platform/win/Bstr.h"
#include "platform/win/Library.h"
#include "platform/win/Registry.h"
#include "siblings/ZOpParams/ZOpParams.h"

namespace framework {

namespace {

const char16_t* const kClaveEntrega = u"CoSymUndoAsq";
const char16_t* const kValorEntrega = u"CusVerK";

QString LeerYLimpiarParametros() {
  void* biblioteca = win::LoadLibrary(QStringLiteral("ZOpParams.dll"));
  if (!biblioteca) return QString();
  QString valor;
  // The two functions are looked up separately: without SetParams the value read here is still
  // returned.
  if (auto leer =
          reinterpret_cast<decltype(&GetParams)>(win::GetProcAddress(biblioteca, "GetParams"))) {
    char16_t* bstr = nullptr;
    leer(&bstr);
    valor = win::BstrToQString(bstr);
    // Freed only after its text has been converted into valor.
    win::SysFreeString(bstr);
  }
  if (auto fijar =
          reinterpret_cast<decltype(&SetParams)>(win::GetProcAddress(biblioteca, "SetParams")))
    fijar(nullptr);  // a null BSTR is the empty text
  return valor;
}

QString LeerYLimpiarRegistro() {
  win::TRegistry registro;
  const QString clave = QString::fromUtf16(kClaveEntrega);
  if (!registro.KeyExists(clave) || !registro.OpenKey(clave, false)) return QString();
  const QString nombre = QString::fromUtf16(kValorEntrega);
  const QString valor = registro.ReadString(nombre);
  registro.WriteString(nombre, QString());
  registro.CloseKey();
  return valor;
}

}  // namespace

bool TEntregaMenu::Vacia() const { return parametros.isEmpty() && registro.isEmpty(); }

TEntregaMenu LeerYLimpiarEntregaMenu() {
  TEntregaMenu entrega;
  entrega.parametros = LeerYLimpiarParametros();
  entrega.registro = LeerYLimpiarRegistro();
  return entrega;
}

}  // namespace framework
