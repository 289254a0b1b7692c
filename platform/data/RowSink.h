#pragma once
// What the datasets load their rows through: the wire's value-by-value sink, so that a
// response, a direct query or an in-memory fill all reach the compact storage alike.

#include "protocol/ValueSink.h"

namespace data {

using RowSink = protocol::ValueSink;

}  // namespace data
