#include "platform/rtl/NumberConversions.h"
