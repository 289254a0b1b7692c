// An initialisation file as found on disk: every section and key read, then one key written
// and read back, the way the module keeps its settings.
#include "fuzz/FuzzSupport.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::ScratchFile(QStringLiteral("fuzz.ini"), fuzz::Bytes(data, size));
  win::TIniFile ini(path, win::IniPath::Native);
  const QStringList sections = ini.ReadSections();
  for (const QString& section : sections) {
    (void)ini.ReadSectionValues(section);
    for (const QString& key : ini.ReadSection(section)) {
      (void)ini.ReadString(section, key, {});
      (void)ini.ReadInteger(section, key, 0);
      (void)ini.ReadBool(section, key, false);
    }
  }
  try {
    const QString section = sections.isEmpty() ? QStringLiteral("Fuzz") : sections.first();
    ini.WriteString(section, QStringLiteral("Clave"), QStringLiteral(" valor "));
    // A written key reads back as written, once.
    if (ini.ReadString(section, QStringLiteral("Clave"), {}) != QStringLiteral(" valor ")) __builtin_trap();
    ini.DeleteKey(section, QStringLiteral("Clave"));
    if (ini.ValueExists(section, QStringLiteral("Clave"))) __builtin_trap();
    ini.EraseSection(section);
  } catch (const rtl::EInOutError&) {
  }
  return 0;
}
