#pragma once
// The module's exported entry points, as the host menu calls them after dlopen. These are
// the only symbols libRIrAziri.so makes visible.
//
// Texts are UTF-16. A "BSTR" is the length-prefixed string of platform/win/Bstr.h,
// allocated with SysAllocString and freed by whoever receives it.

#define ZENTIA_EXPORT extern "C" __attribute__((visibility("default")))

// Server identifiers of the newer application server. Each may be called at any time,
// also before the module is loaded.
//
// The BSTR forms replace the caller's variable with a new copy that the caller frees; the
// variable must hold a BSTR or null, and its old value is freed first, as an assignment to
// a by-reference BSTR does.
ZENTIA_EXPORT void getServerGuidNet(char16_t** value);  // class identifier
ZENTIA_EXPORT void getServerNameNet(char16_t** value);  // "ZZaRadidBD.ZZaRadid"
ZENTIA_EXPORT void getServerPublicT(char16_t** value);  // public-key token
// The W forms store the address of the library's own constant NUL-terminated text, the
// same address on every call; it must not be freed.
ZENTIA_EXPORT void getServerGuidNetW(const char16_t** value);
ZENTIA_EXPORT void getServerNameNetW(const char16_t** value);
ZENTIA_EXPORT void getServerPublicTW(const char16_t** value);
