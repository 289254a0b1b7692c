// A prepared report's file as the preview opens it, read and saved again.
#include "fuzz/FuzzSupport.h"
#include "platform/report/preview/PreparedFile.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const report::PreparedReport prepared =
        report::LoadPrepared(fuzz::Bytes(data, size), QStringLiteral("fuzz.zprp"));
    (void)report::SavePrepared(prepared);
  } catch (const report::EPreparedFileError&) {
  }
  return 0;
}
