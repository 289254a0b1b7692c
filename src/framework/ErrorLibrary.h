#pragma once
// The window's application-error handler: hands every error to the error library
// ZOpError.dll, which records it in the error log and shows it. The library is loaded on
// first use and stays loaded; its showing is routed through the dialogs seam and its log
// follows the module's clock.

#include <QString>
#include <exception>
#include <utility>

class QWidget;

namespace framework {

// The library's message when it cannot be loaded.
inline constexpr const char* kErrorSinLibreriaErrores =
    "No se ha sido posible cargar la librería de Errores: ZOpError.dll.";

// The kind letter of an error: "R" out of system resources, "D" database error, "C"
// conversion error, "X" anything else. Out of memory has none: it is raised again.
QChar ClaseError(const std::exception& error);

class TErrorLibrary {
 public:
  // `archivo`: the library's Windows file name; only tests name another one.
  explicit TErrorLibrary(QString archivo = QStringLiteral("ZOpError.dll"))
      : archivo_(std::move(archivo)) {}

  // Loads "ZOpError.dll" on first use (kept); missing: raises rtl::Exception("No se ha sido
  // posible cargar la librería de Errores: ZOpError.dll."); missing PGnMostrarError: does
  // nothing. Kind by class: rtl::EOutOfResources "R", std::bad_alloc and rtl::EOutOfMemory
  // raised again, rtl::EDatabaseError "D", rtl::EConvertError "C", anything else "X".
  // Calls PGnMostrarError(window handle, titulo, kind, 0, &info) with a ZOpErrorInfo (class
  // name, message, session user and program). Restores the cursor.
  void MostrarError(QWidget* ventana, const QString& titulo, const std::exception& error);

  // True once the library was loaded by this object.
  bool Cargada() const { return handle_ != nullptr; }

 private:
  void Cargar();

  QString archivo_;
  void* handle_ = nullptr;
  void* mostrar_ = nullptr;  // PGnMostrarError
};

}  // namespace framework
