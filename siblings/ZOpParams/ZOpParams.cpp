#include "siblings/ZOpParams/ZOpParams.h"

#include <algorithm>
#include <mutex>
#include <string>

#include "platform/win/Bstr.h"

namespace {

// The hand-over value, shared by every caller in the process.
struct HandOver {
  std::mutex mutex;
  std::u16string value;
};

HandOver& State() {
  static HandOver state;
  return state;
}

void Store(std::u16string value) {
  HandOver& state = State();
  std::lock_guard lock(state.mutex);
  state.value = std::move(value);
}

std::u16string Read() {
  HandOver& state = State();
  std::lock_guard lock(state.mutex);
  return state.value;
}

}  // namespace

// Nothing may escape into a C caller: an allocation failure leaves the caller's variable as
// it was (GetParams) or the value unchanged (SetParams).

void GetParams(char16_t** value) {
  if (!value) return;
  try {
    const std::u16string text = Read();
    win::BSTR copy =
        text.empty() ? nullptr
                     : win::SysAllocStringLen(text.data(), static_cast<std::uint32_t>(text.size()));
    win::SysFreeString(*value);
    *value = copy;
  } catch (...) {
  }
}

void SetParams(char16_t* value) {
  try {
    Store(value ? std::u16string(value, win::SysStringLen(value)) : std::u16string());
  } catch (...) {
  }
}

size_t GetParamsW(char16_t* buffer, size_t capacity) {
  try {
    const std::u16string text = Read();
    if (buffer && capacity > 0) {
      const size_t copied = std::min(text.size(), capacity - 1);
      std::copy_n(text.data(), copied, buffer);
      buffer[copied] = u'\0';
    }
    return text.size();
  } catch (...) {
    if (buffer && capacity > 0) buffer[0] = u'\0';
    return 0;
  }
}

void SetParamsW(const char16_t* text) {
  try {
    Store(text ? std::u16string(text) : std::u16string());
  } catch (...) {
  }
}
