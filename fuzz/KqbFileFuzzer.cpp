// A saved query's file as the filter menu finds it in its folder: read, written back and read
// again.
#include "fuzz/FuzzSupport.h"
#include "platform/kit/KqbFile.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QString path = fuzz::ScratchFile(QStringLiteral("Consulta.kqb"), fuzz::Bytes(data, size));
  try {
    const kit::KqbQuery query = kit::ReadKqb(path);
    kit::WriteKqb(path, query);
    (void)kit::ReadKqb(path);
  } catch (const rtl::Exception&) {
  }
  return 0;
}
