#ifndef ZENTIA_SIBLINGS_ZOPERROR_H
#define ZENTIA_SIBLINGS_ZOPERROR_H
/*
 * libZOpError.so: shows an application error to the user and records it.
 *
 * The maintenance window hands every error that reaches its application-error handler to
 * PGnMostrarError with the kind letter it chose:
 *   'R'  out of system resources
 *   'D'  database error
 *   'C'  conversion error
 *   'X'  any other error
 * The library appends one line to <ZENTIA_HOME>/zdblocal/errores.log and then shows the
 * error. Writing the log may fail (no disk, no rights): the error is shown all the same.
 *
 * Texts are NUL-terminated UTF-16; a null text counts as empty. The header is plain C as
 * well as C++.
 */

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#define ZOPERROR_EXPORT __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

/*
 * The error object. The caller fills `size` with sizeof(ZOpErrorInfo) as it was compiled;
 * the library reads only the fields that fit inside `size`, so fields added later at the
 * end leave older callers working. A size too small for a field makes that field empty.
 * The texts are read during the call only.
 */
typedef struct ZOpErrorInfo {
  uint32_t size;               /* sizeof(ZOpErrorInfo) */
  const char16_t* className;   /* the error's class: "EDatabaseError", "EConvertError" ... */
  const char16_t* message;     /* the error's message, as the user is to read it */
  const char16_t* userCode;    /* user code of the session */
  const char16_t* programCode; /* program code of the session: "ZZaRadid" */
} ZOpErrorInfo;

/*
 * Records and shows one error.
 *   windowHandle  the window the error belongs to: its QWidget* (converted to void*) or the
 *                 WId the module hands out for it, cast to a pointer; the message box is
 *                 owned by that widget's top-level window. Null, or anything that is not a
 *                 live widget of this process, shows the box without an owner.
 *   title         the box's caption (the window's title)
 *   kind          the kind letter above
 *   reserved      0; not used
 *   error         the error object; null records and shows the kind alone
 * The log line holds, separated by tabs: the time (rtl::Now(), "yyyy-MM-dd HH:mm:ss.zzz"),
 * the user code, the program code, the kind, the class name and the message. Inside a
 * field a backslash is written "\\", a tab "\t", a line feed "\n", a carriage return "\r"
 * and any other control character "\uXXXX", so that every error is one line. UTF-8.
 * Shown: through the presenter when one is installed; otherwise in a message box when the
 * process has a QApplication (queued to its thread when called from another thread), or
 * on standard error when it has none. Never throws.
 */
ZOPERROR_EXPORT void PGnMostrarError(void* windowHandle, const char16_t* title, char16_t kind,
                                     int reserved, const ZOpErrorInfo* error);

/*
 * Shows an error in place of the library's own message box, so that the module can route it
 * through its dialogs. `text` is what the library would show: the kind spelled out and the
 * message. The other arguments are PGnMostrarError's as it received them. Called on the
 * thread that called PGnMostrarError, after the log line was written.
 */
typedef void (*ZOpErrorPresenter)(void* context, void* windowHandle, const char16_t* title,
                                  const char16_t* text, char16_t kind, const ZOpErrorInfo* error);

/* Installs `presenter`, called with `context` for every error from now on; null puts back
 * the library's own showing. */
ZOPERROR_EXPORT void ZOpErrorSetPresenter(ZOpErrorPresenter presenter, void* context);

/* A clock: the current local date-time as a TDateTime (days since 1899-12-30, the fraction
 * the time of day). */
typedef double (*ZOpErrorClock)(void* context);

/* Makes the log read its time from `clock` (called with `context`), so that the library
 * keeps the same time as its caller's clock seam; null puts back the system clock. */
ZOPERROR_EXPORT void ZOpErrorSetClock(ZOpErrorClock clock, void* context);

#ifdef __cplusplus
}
#endif

#endif
