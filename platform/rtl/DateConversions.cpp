#include "platform/rtl/DateConversions.h"
