// The server's reading of a client's bytes: the request decoder and the two peeks a server
// makes before decoding (who sends a body, what a request is about, for its logs).
#include "fuzz/FuzzSupport.h"
#include "protocol/Codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes = fuzz::Bytes(data, size);
  try {
    (void)protocol::PeekRequestStart(bytes);
  } catch (const protocol::DecodeError&) {
  }
  try {
    (void)protocol::PeekRequest(bytes);
  } catch (const protocol::DecodeError&) {
  }
  try {
    const protocol::Request request = protocol::DecodeRequest(bytes);
    // What was read is a request the encoder can write again.
    (void)protocol::EncodeRequest(request);
  } catch (const protocol::DecodeError&) {
  } catch (const protocol::EncodeError&) {
  }
  return 0;
}
