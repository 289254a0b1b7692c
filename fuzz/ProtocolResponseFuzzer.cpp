// The client's reading of a server's bytes: the response decoder (open responses through
// the streaming reader) and the peek the client logs from.
#include "fuzz/FuzzSupport.h"
#include "protocol/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::Bytes(data, size);
  try {
    (void)protocol::PeekResponse(bytes);
  } catch (const protocol::DecodeError&) {
  }
  try {
    const protocol::Response response = protocol::DecodeResponse(bytes);
    (void)protocol::EncodeResponse(response);
  } catch (const protocol::DecodeError&) {
  } catch (const protocol::EncodeError&) {
  }
  return 0;
}
