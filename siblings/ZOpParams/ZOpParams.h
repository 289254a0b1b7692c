#ifndef ZENTIA_SIBLINGS_ZOPPARAMS_H
#define ZENTIA_SIBLINGS_ZOPPARAMS_H
/*
 * libZOpParams.so: the menu's one-time hand-over value.
 *
 * The suite's menu sets the value just before it starts a module; the module reads it once
 * while it starts and clears it at once. A non-empty value tells the module that it was
 * started from the menu; once cleared, a module started any other way finds it empty. What
 * the text holds is the menu's business: the module only tests it for emptiness.
 *
 * The value lives in this library, once per process: the menu and the module reach the same
 * value because the process loads the library only once. Every call is thread-safe.
 *
 * A BSTR is the length-prefixed UTF-16 string of platform/win/Bstr.h (4-byte byte length
 * before the characters, NUL-terminated); a null BSTR is the empty string.
 *
 * The header is plain C as well as C++.
 */

#include <stddef.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define ZOPPARAMS_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the value into *value as a new BSTR that the caller frees with SysFreeString; an
 * empty value gives a null BSTR. *value must hold a BSTR or null: its old BSTR is freed
 * first, as an assignment to a by-reference BSTR does. A null `value` is ignored. */
ZOPPARAMS_EXPORT void GetParams(char16_t** value);

/* Replaces the value with a copy of the BSTR `value` (all of its SysStringLen characters);
 * an empty or null BSTR clears it. The caller keeps its BSTR. */
ZOPPARAMS_EXPORT void SetParams(char16_t* value);

/* Plain UTF-16 forms for callers without BSTRs. */

/* Copies the value into `buffer`, at most capacity - 1 characters and a closing NUL (nothing
 * when capacity is 0), and returns the value's length in characters, so that a caller
 * whose buffer was too small can call again with length + 1. */
ZOPPARAMS_EXPORT size_t GetParamsW(char16_t* buffer, size_t capacity);

/* Replaces the value with the NUL-terminated `text`; an empty or null text clears it. */
ZOPPARAMS_EXPORT void SetParamsW(const char16_t* text);

#ifdef __cplusplus
}
#endif

#endif
