#include <gtest/gtest.h>

#include "platform/rtl/Exceptions.h"

namespace {

// The error library reports the class name as the error's kind, and handlers catch by
// base class: both must follow the runtime's hierarchy.
TEST(Exceptions, ClassNamesAndHierarchy) {
  try {
    throw rtl::EZeroDivide(QStringLiteral("División por cero"));
  } catch (const rtl::EMathError& e) {
    EXPECT_STREQ(e.ClassName(), "EZeroDivide");
    EXPECT_EQ(e.Message(), QStringLiteral("División por cero"));
    EXPECT_STREQ(e.what(), "División por cero");
  }
  try {
    rtl::Abort();
  } catch (const rtl::Exception& e) {
    EXPECT_STREQ(e.ClassName(), "EAbort");
  }
  rtl::EInOutError io(QStringLiteral("No se puede escribir"), 13);
  EXPECT_EQ(io.ErrorCode, 13);
  EXPECT_STREQ(rtl::EOutOfMemory().ClassName(), "EOutOfMemory");
}

}  // namespace
