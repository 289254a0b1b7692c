#pragma once
// A sibling library as the module reaches it: the real shared object from the build's lib
// folder, opened with dlopen, and its C functions looked up by name.

#include <gtest/gtest.h>

#include <dlfcn.h>

namespace testsupport {

// Opens the shared object at `path` (RTLD_NOW | RTLD_LOCAL, as win::LoadLibrary does); null
// and a test failure when it cannot be opened. Opening it again gives the same library.
inline void* OpenSibling(const char* path) {
  void* handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
  EXPECT_NE(handle, nullptr) << dlerror();
  return handle;
}

// The exported function `name` of `handle`, typed as `F`; null and a test failure when the
// library does not export it.
template <typename F>
F SiblingSymbol(void* handle, const char* name) {
  void* address = handle ? dlsym(handle, name) : nullptr;
  EXPECT_NE(address, nullptr) << name;
  return reinterpret_cast<F>(address);
}

}  // namespace testsupport
