#include "platform/rtl/FormatFloat.h"
