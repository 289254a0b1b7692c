#pragma once
// Format settings the tests write numbers and dates with, and a guard that puts the
// process-wide settings back after a test changes them.

#include "platform/rtl/FormatSettings.h"

namespace testsupport {

// "." decimal point, "," thousands.
inline rtl::TFormatSettings DotSettings() {
  rtl::TFormatSettings settings;
  settings.DecimalSeparator = u'.';
  settings.ThousandSeparator = u',';
  return settings;
}

// "," decimal point, "." thousands.
inline rtl::TFormatSettings CommaSettings() {
  rtl::TFormatSettings settings;
  settings.DecimalSeparator = u',';
  settings.ThousandSeparator = u'.';
  return settings;
}

// Restores rtl::FormatSettings() to what it was when the guard was made.
class ScopedFormatSettings {
 public:
  ScopedFormatSettings() : saved_(rtl::FormatSettings()) {}
  ~ScopedFormatSettings() { rtl::FormatSettings() = saved_; }
  ScopedFormatSettings(const ScopedFormatSettings&) = delete;
  ScopedFormatSettings& operator=(const ScopedFormatSettings&) = delete;

 private:
  rtl::TFormatSettings saved_;
};

}  // namespace testsupport
