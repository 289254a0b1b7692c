#pragma once
// Helpers shared by the kit's package-object tests: readable case names for parameterised
// tests, and the embedded server with the demo data.

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "tests/support/EmbeddedDemo.h"

namespace kittest {

// A test name made of the row's `name` (letters and digits kept, the rest "_").
struct CaseName {
  template <typename Info>
  std::string operator()(const Info& info) const {
    std::string n = info.param.name;
    for (char& ch : n)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
  }
};

// One embedded server with the demo data for a whole suite, in a temporary ZENTIA_HOME.
using DemoServer = testsupport::EmbeddedDemoSuite;

}  // namespace kittest
