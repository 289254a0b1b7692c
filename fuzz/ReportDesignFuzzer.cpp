// A report design in the .fr3 layout (a design stored by the designer or the other suite),
// read, written back and read again.
#include "fuzz/FuzzSupport.h"
#include "platform/report/model/Fr3Storage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  try {
    const report::Report design = report::LoadFr3(fuzz::Bytes(data, size));
    (void)report::LoadFr3(report::SaveFr3(design));
  } catch (const report::EReportDesignError&) {
  }
  return 0;
}
