#pragma once
// Reads an encoded open response straight into a ValueSink, value by value, so that a
// large result never exists as rows of QVariants. DecodeResponse reads open responses
// through it too: this is the one reader of that layout. The layout is the codec's:
// [version, ok, error class, error, kind, columns, row count, values...].

#include <QByteArray>
#include <QString>

#include "protocol/ValueSink.h"

namespace protocol {

struct ResponseStatus {
  bool ok = true;
  QString errorClass;
  QString error;
};

// Feeds `sink` from the open response in `bytes`; a failure response feeds nothing and
// comes back as its status. Malformed bytes raise DecodeError.
ResponseStatus ReadOpenResponse(const QByteArray& bytes, ValueSink& sink);

}  // namespace protocol
