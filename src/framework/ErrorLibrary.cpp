/*
 * Passes an exception to the error library as a kind letter plus a record of texts, and lets the
 * library call back into this module to show it. MostrarError loads the library if needed,
 * classifies the error, fills the record and makes the call; the library then has Presentar for
 * the message box and Reloj for the time. Both sides share ventanaEnCurso, set just around the
 * call, so that Presentar can recognise the window it gets back as a bare handle.
 */
#include "src/framework/ErrorLibrary.h"

#include <cxxabi.h>

#include <QPointer>
#include <QWidget>
#include <cstdlib>
#include <new>
#include <typeinfo>

#include "platform/kit/ScopeGuards.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/Library.h"
#include "platform/win/Utf16.h"
#include "siblings/ZOpError/ZOpError.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

using MostrarErrorFn = decltype(&::PGnMostrarError);
using SetPresenterFn = decltype(&::ZOpErrorSetPresenter);
using SetClockFn = decltype(&::ZOpErrorSetClock);

// The window whose error is being shown: the presenter owns its message box by it. Only a
// handle this module handed to the library is turned back into a widget.
QPointer<QWidget> ventanaEnCurso;

void Presentar(void*, void* windowHandle, const char16_t* title, const char16_t* text, char16_t,
               const ZOpErrorInfo*) {
  QWidget* owner = ventanaEnCurso && static_cast<void*>(ventanaEnCurso.data()) == windowHandle
                       ? ventanaEnCurso.data()
                       : nullptr;
  kit::MessageBox(owner, win::FromUtf16(text), win::FromUtf16(title),
                  kit::MB_OK | kit::MB_ICONERROR);
}

double Reloj(void*) { return rtl::Now().Days(); }

QString NombreClase(const std::exception& error) {
  if (const auto* e = dynamic_cast<const rtl::Exception*>(&error))
    return QString::fromLatin1(e->ClassName());
  int status = 0;
  // The demangled name is allocated with malloc, hence the free below; on failure it is null, the
  // raw type name is used instead, and freeing null does nothing.
  char* nombre = abi::__cxa_demangle(typeid(error).name(), nullptr, nullptr, &status);
  const QString clase = status == 0 && nombre ? QString::fromLatin1(nombre)
                                              : QString::fromLatin1(typeid(error).name());
  std::free(nombre);
  return clase;
}

}  // namespace

QChar ClaseError(const std::exception& error) {
  if (dynamic_cast<const rtl::EOutOfResources*>(&error)) return u'R';
  // Memory errors leave as a new exception of the same kind, so no letter is returned and
  // MostrarError stops before it builds any text.
  if (dynamic_cast<const rtl::EOutOfMemory*>(&error)) throw rtl::EOutOfMemory();
  if (dynamic_cast<const std::bad_alloc*>(&error)) throw std::bad_alloc();
  if (dynamic_cast<const rtl::EDatabaseError*>(&error)) return u'D';
  if (dynamic_cast<const rtl::EConvertError*>(&error)) return u'C';
  return u'X';
}

void TErrorLibrary::Cargar() {
  // handle_ is set only after a successful load, so a failed attempt is tried again at the next
  // error.
  if (handle_) return;
  void* handle = win::LoadLibrary(archivo_);
  if (!handle) throw rtl::Exception(QString::fromUtf8(kErrorSinLibreriaErrores));
  handle_ = handle;
  mostrar_ = win::GetProcAddress(handle_, "PGnMostrarError");
  // The library shows its errors through the module's dialogs and stamps its log with the
  // module's clock.
  if (auto presenter =
          reinterpret_cast<SetPresenterFn>(win::GetProcAddress(handle_, "ZOpErrorSetPresenter")))
    presenter(&Presentar, nullptr);
  if (auto reloj = reinterpret_cast<SetClockFn>(win::GetProcAddress(handle_, "ZOpErrorSetClock")))
    reloj(&Reloj, nullptr);
}

void TErrorLibrary::MostrarError(QWidget* ventana, const QString& titulo,
                                 const std::exception& error) {
  const kit::TCursorsRestoredAtEnd cursor;
  Cargar();
  if (!mostrar_) return;
  const QChar clase = ClaseError(error);

  // These texts stay in named locals so that what info is given from them remains valid until the
  // call returns.
  const QString nombreClase = NombreClase(error);
  const QString mensaje = rtl::MessageOf(error);
  const session::TSesion& sesion = session::Sesion();
  ZOpErrorInfo info{};
  info.size = sizeof(ZOpErrorInfo);
  info.className = win::Utf16(nombreClase);
  info.message = win::Utf16(mensaje);
  info.userCode = win::Utf16(sesion.gStCodUsua);
  info.programCode = win::Utf16(sesion.gStCodProg);

  // A message box keeps handling events, so a second error can arrive while the first is shown;
  // the outer window is put back afterwards. Being a QPointer, it turns null if the window is
  // destroyed meanwhile, and Presentar then shows the box without an owner.
  const QPointer<QWidget> anterior = ventanaEnCurso;
  ventanaEnCurso = ventana;
  reinterpret_cast<MostrarErrorFn>(mostrar_)(static_cast<void*>(ventana), win::Utf16(titulo),
                                             clase.unicode(), 0, &info);
  ventanaEnCurso = anterior;
}

}  // namespace framework
