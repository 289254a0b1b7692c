#pragma once
// Reads an encoded open response straight into a RowSink, value by value, so that a large
// result never exists as rows of QVariants on the client. The layout is the codec's:
// [version, ok, error class, error, kind, columns, row count, values...].

#include <QByteArray>
#include <QString>

#include "platform/data/RowSink.h"

namespace data {

struct ResponseStatus {
  bool ok = true;
  QString errorClass;
  QString error;
};

// Feeds `sink` from the open response in `bytes`; a failure response feeds nothing and
// comes back as its status. Malformed bytes raise protocol::DecodeError.
ResponseStatus ReadOpenResponse(const QByteArray& bytes, RowSink& sink);

}  // namespace data
