#pragma once
// The module's exported entry points, as the host menu calls them after dlopen. These are
// the only symbols libRIrAziri.so makes visible.
//
// Texts are UTF-16. A "BSTR" is the length-prefixed string of platform/win/Bstr.h,
// allocated with SysAllocString and freed by whoever receives it. No exception ever leaves
// one of these functions. Once loaded, the library stays loaded until the process ends.

#include <cstdint>

#define ZENTIA_EXPORT extern "C" __attribute__((visibility("default")))

// The module's window as the host sees it: the WId of its top-level QWidget. The host, in
// the same process and under the same QApplication, finds the widget with QWidget::find
// and embeds it in its frame. 0 only when no window could be created at all.
using ZOpWindowHandle = std::uintptr_t;

// Loads the session and creates the module's objects: the shared-services data module,
// the window's data module and the window, which shows itself and runs its start-up
// (connection, login, rights, menus, first query). Argument 1 is ignored; the others are
// the connection protocol ("DCOM" for the classic server), the login context, the server
// computer (empty: the embedded server over <ZENTIA_HOME>/zdblocal/zentia.db), user code,
// password, company code followed by the user-type letter, the filter condition and
// "host version;host date-time". A start-up failure is shown to the user by the window;
// the handle is returned all the same. Called again while loaded, it returns the window
// already there and changes nothing.
ZENTIA_EXPORT ZOpWindowHandle ZOpLoadDll(std::int32_t ignored, const char16_t* protocolo,
                                         const char16_t* contexto, const char16_t* servidor,
                                         const char16_t* usuario, const char16_t* password,
                                         const char16_t* empresaTipo, const char16_t* filtro,
                                         const char16_t* versionFecha);  // BSTR texts
// The same with plain NUL-terminated texts (a null pointer is an empty text).
ZENTIA_EXPORT ZOpWindowHandle ZOpLoadDllW(std::int32_t ignored, const char16_t* protocolo,
                                          const char16_t* contexto, const char16_t* servidor,
                                          const char16_t* usuario, const char16_t* password,
                                          const char16_t* empresaTipo, const char16_t* filtro,
                                          const char16_t* versionFecha);
// Closes the window (its close handling runs) and frees the module's objects, last created
// first. Before a load, or a second time, it does nothing. The session stays until the
// library is released. A row being typed is settled first ("¿Desea guardar los cambios del
// registro?"): when the user keeps the window open, nothing is freed and the module stays
// loaded with its window, which the host still finds by its handle.
ZENTIA_EXPORT void ZOpUnLoadDll();
// Keeps `host` as the owner of the module's windows and creates one generic maintenance
// window, hidden and not kept; the module frees it when the library is released.
ZENTIA_EXPORT void PFormCreate(ZOpWindowHandle host);

// Resizing follows the host's frame: the window's maximum height becomes Alto - 18 pixels
// and its maximum width Ancho - 2. Before a load they do nothing.
ZENTIA_EXPORT void CambiarAltura(std::int32_t alto);
ZENTIA_EXPORT void CambiarTamano(std::int32_t alto, std::int32_t ancho);
// Height and width as decimal texts in the host's reference-counted string layout
// (platform/win/HostString.h: the character pointer, with the count at -4). A text that is
// not a whole number leaves the window as it is.
ZENTIA_EXPORT void CambiarTamanoW(const char16_t* alto, const char16_t* ancho);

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

// Linked programs. A window of the module may ask to open another program of the suite on
// some key values (the information labels do). With a launcher installed, the module hands
// the request to the host: the program as the server names it (its module file, or its
// code), the caption of the label that asked, and `count` key names with their values, all
// NUL-terminated texts valid for the length of the call. The launcher answers non-zero when
// it opened the program. Without one (or after installing null) the module starts the
// program through the desktop's shell. `context` is handed back untouched.
typedef int (*ZOpProgramLauncher)(void* context, const char16_t* programa, const char16_t* etiqueta,
                                  int count, const char16_t* const* llaves,
                                  const char16_t* const* valores);
ZENTIA_EXPORT void ZOpSetProgramLauncher(ZOpProgramLauncher launcher, void* context);

// A login the server refuses while the window starts. With a handler installed (before the
// load call) the window does not show the refusal: it hides itself and the handler receives
// the message ("Error al iniciar sesión: " + the server's text, NUL-terminated, valid for the
// length of the call) during the load call; the host then unloads the module and decides what
// the user sees. Null puts back the window's own error message. `context` is handed back
// untouched.
typedef void (*ZOpLoginRefused)(void* context, const char16_t* mensaje);
ZENTIA_EXPORT void ZOpSetLoginRefusedHandler(ZOpLoginRefused handler, void* context);

// The entry points as the host holds them after dlsym.
using ZOpLoadDllFn = decltype(&ZOpLoadDll);
using ZOpLoadDllWFn = decltype(&ZOpLoadDllW);
using ZOpUnLoadDllFn = decltype(&ZOpUnLoadDll);
using PFormCreateFn = decltype(&PFormCreate);
using CambiarAlturaFn = decltype(&CambiarAltura);
using CambiarTamanoFn = decltype(&CambiarTamano);
using CambiarTamanoWFn = decltype(&CambiarTamanoW);
using ZOpSetProgramLauncherFn = decltype(&ZOpSetProgramLauncher);
using ZOpSetLoginRefusedHandlerFn = decltype(&ZOpSetLoginRefusedHandler);
