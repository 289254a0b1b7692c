#pragma once
// The menu's main window: a frame that holds the module's window, follows its title, hands
// every resize of the frame to the module and unloads the module when it closes. Closing asks
// the module's window first: while the user keeps it open (a row being typed), the menu stays.

#include <QMainWindow>
#include <QPointer>
#include <QString>

#include "host/ModuleLibrary.h"

class QFrame;

namespace host {

class THostWindow : public QMainWindow {
  Q_OBJECT

 public:
  explicit THostWindow(TModuloCargado& modulo, QWidget* parent = nullptr);

  // Finds the module's window by its handle and puts it in the frame. False when no widget
  // of this process has that handle.
  bool Embeber(ZOpWindowHandle handle);
  // The embedded window (null before Embeber and after the module is unloaded).
  QWidget* VentanaModulo() const { return ventana_; }
  QFrame* Marco() const { return marco_; }

  // Once the window is shown and the event queue is idle, runs the module window's query
  // with no condition (its ConsultarEmpresa, when it has one), saves the menu's window as a PNG
  // at `archivo` and closes. The exit code tells whether the file was written.
  void CapturarAlMostrar(const QString& archivo);
  // Once the window is shown, runs its query with no condition and has the module write its
  // printed list (its ImprimirListadoPdf) to `archivo`, then closes. What the module has to
  // say goes to standard error; the exit code tells whether the file was written.
  void ImprimirPdfAlMostrar(const QString& archivo);
  int CodigoSalida() const { return codigoSalida_; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Capturar();
  void ImprimirPdf();
  // Runs `accion` once the window is shown and what its showing queued has been painted.
  void AlMostrar(void (THostWindow::*accion)());

  TModuloCargado& modulo_;
  QFrame* marco_;
  QPointer<QWidget> ventana_;
  QString captura_;
  QString pdf_;
  int codigoSalida_ = 0;
};

}  // namespace host
