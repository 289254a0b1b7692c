#include "platform/rtl/FormatDateTime.h"
