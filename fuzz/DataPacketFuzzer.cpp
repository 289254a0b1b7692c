// A data packet loaded into a client dataset (a file saved by the kit, a packet handed over),
// walked through and saved again.
#include "fuzz/FuzzSupport.h"
#include "platform/data/ClientDataSet.h"
#include "platform/data/DataPacket.h"
#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::StartQt();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::Bytes(data, size);
  try {
    data::TClientDataSet ds;
    ds.setObjectName("CdsFuzz");
    ds.LoadFromBytes(bytes);
    for (ds.First(); !ds.Eof(); ds.Next()) {
      for (int i = 0; i < ds.FieldCount(); ++i) (void)ds.Fields(i)->AsString();
    }
    (void)ds.SaveToBytes();
  } catch (const data::DataPacketError&) {
  } catch (const rtl::Exception&) {
  }
  return 0;
}
