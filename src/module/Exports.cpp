#include "src/module/Exports.h"

#include "platform/win/Bstr.h"
#include "src/module/ServerIdentity.h"

namespace {

void AsignarCopia(char16_t** variable, const char16_t* texto) {
  if (!variable) return;
  win::BSTR copia = win::SysAllocString(texto);
  win::SysFreeString(*variable);
  *variable = copia;
}

void AsignarDireccion(const char16_t** variable, const char16_t* texto) {
  if (variable) *variable = texto;
}

}  // namespace

ZENTIA_EXPORT void getServerGuidNet(char16_t** value) {
  AsignarCopia(value, module::kNetServerGuid);
}
ZENTIA_EXPORT void getServerNameNet(char16_t** value) {
  AsignarCopia(value, module::kNetServerName);
}
ZENTIA_EXPORT void getServerPublicT(char16_t** value) {
  AsignarCopia(value, module::kNetServerPublicToken);
}
ZENTIA_EXPORT void getServerGuidNetW(const char16_t** value) {
  AsignarDireccion(value, module::kNetServerGuid);
}
ZENTIA_EXPORT void getServerNameNetW(const char16_t** value) {
  AsignarDireccion(value, module::kNetServerName);
}
ZENTIA_EXPORT void getServerPublicTW(const char16_t** value) {
  AsignarDireccion(value, module::kNetServerPublicToken);
}
