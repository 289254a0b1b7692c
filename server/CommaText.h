#pragma once
// The server writes and reads its lists as comma texts, the runtime's format (one home for
// client and server).

#include "platform/rtl/CommaText.h"

namespace server {

using rtl::FromCommaText;
using rtl::ToCommaText;

}  // namespace server
