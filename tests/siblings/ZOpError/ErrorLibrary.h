#pragma once
// libZOpError.so as the maintenance window reaches it, and a fixture that gives every test
// a temporary ZENTIA_HOME, a fixed clock for the log and the library's own showing back
// afterwards.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/rtl/DateTime.h"
#include "siblings/ZOpError/ZOpError.h"
#include "tests/siblings/SiblingLibrary.h"
#include "tests/support/TempHome.h"
#include "tests/support/TestClock.h"

namespace testsupport {

struct ErrorLibrary {
  decltype(&PGnMostrarError) show;
  decltype(&ZOpErrorSetPresenter) setPresenter;
  decltype(&ZOpErrorSetClock) setClock;

  static const ErrorLibrary& Get() {
    static const ErrorLibrary library = [] {
      void* handle = OpenSibling(ZOPERROR_PATH);
      return ErrorLibrary{
          SiblingSymbol<decltype(&PGnMostrarError)>(handle, "PGnMostrarError"),
          SiblingSymbol<decltype(&ZOpErrorSetPresenter)>(handle, "ZOpErrorSetPresenter"),
          SiblingSymbol<decltype(&ZOpErrorSetClock)>(handle, "ZOpErrorSetClock")};
    }();
    return library;
  }
};

// The error object the window builds for one error.
struct ErrorObject {
  std::u16string className, message, userCode, programCode;
  ZOpErrorInfo Info() const {
    return {sizeof(ZOpErrorInfo), className.c_str(), message.c_str(), userCode.c_str(),
            programCode.c_str()};
  }
};

class ErrorLibraryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(lib.show && lib.setPresenter && lib.setClock);
    lib.setClock(&ReadClock, clock.get());
  }
  void TearDown() override {
    lib.setPresenter(nullptr, nullptr);
    lib.setClock(nullptr, nullptr);
  }
  // The log file of the temporary home, as the library names it.
  QString LogFile() const { return home.file(QStringLiteral("zdblocal/errores.log")); }

  static double ReadClock(void* context) {
    return static_cast<const rtl::Clock*>(context)->Now().Days();
  }

  const ErrorLibrary& lib = ErrorLibrary::Get();
  TempHome home;
  std::shared_ptr<FixedClock> clock =
      std::make_shared<FixedClock>(rtl::EncodeDateTime(2024, 3, 5, 14, 30, 15, 250));
};

}  // namespace testsupport
