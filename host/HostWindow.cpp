#include "host/HostWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QImage>
#include <QPixmap>
#include <QTextStream>
#include <QTimer>
#include <QVBoxLayout>

namespace host {

THostWindow::THostWindow(TModuloCargado& modulo, QWidget* parent)
    : QMainWindow(parent), modulo_(modulo), marco_(new QFrame(this)) {
  setObjectName(QStringLiteral("frmMenuZentia"));
  setWindowTitle(QStringLiteral("Zentia"));
  marco_->setObjectName(QStringLiteral("pnlModulo"));
  marco_->setFrameShape(QFrame::NoFrame);
  auto* layout = new QVBoxLayout(marco_);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setCentralWidget(marco_);
  marco_->installEventFilter(this);
}

bool THostWindow::Embeber(ZOpWindowHandle handle) {
  QWidget* ventana = handle ? QWidget::find(WId(handle)) : nullptr;
  if (!ventana) return false;
  ventana_ = ventana;
  const QSize tamano = ventana->size();
  ventana->setParent(marco_, Qt::Widget);
  marco_->layout()->addWidget(ventana);
  ventana->show();
  if (!ventana->windowTitle().isEmpty()) setWindowTitle(ventana->windowTitle());
  connect(ventana, &QWidget::windowTitleChanged, this, &QWidget::setWindowTitle);
  // The host knows no class of the module: the request is connected by its name.
  // Queued: closing unloads the module, which frees the window that is still emitting.
  connect(ventana, SIGNAL(TerminacionSolicitada()), this, SLOT(close()), Qt::QueuedConnection);
  resize(qMax(800, tamano.width() + 2), qMax(600, tamano.height() + 18));
  return true;
}

void THostWindow::AlMostrar(void (THostWindow::*accion)()) {
  codigoSalida_ = 2;
  QTimer::singleShot(0, this, [this, accion] {
    // One more turn so that what the first showing queued has been painted.
    QTimer::singleShot(0, this, accion);
  });
}

void THostWindow::CapturarAlMostrar(const QString& archivo) {
  captura_ = archivo;
  AlMostrar(&THostWindow::Capturar);
}

void THostWindow::ImprimirPdfAlMostrar(const QString& archivo) {
  pdf_ = archivo;
  AlMostrar(&THostWindow::ImprimirPdf);
}

void THostWindow::ImprimirPdf() {
  if (!isVisible()) return;
  // The host knows no class of the module: the query and the list are asked for by name.
  QString aviso = QStringLiteral("El módulo no tiene un listado para imprimir.");
  if (ventana_) {
    QMetaObject::invokeMethod(ventana_, "ConsultarEmpresa", Qt::DirectConnection);
    QMetaObject::invokeMethod(ventana_, "ImprimirListadoPdf", Qt::DirectConnection,
                              Q_RETURN_ARG(QString, aviso), Q_ARG(QString, pdf_));
  }
  if (!aviso.isEmpty()) QTextStream(stderr) << aviso << '\n';
  codigoSalida_ = aviso.isEmpty() ? 0 : 2;
  close();
}

void THostWindow::Capturar() {
  // Closed meanwhile (the module asked to terminate): there is no window left to show.
  if (!isVisible()) return;
  // The picture shows the window with data: every row of the company, as the query by
  // example with no condition finds them. The host knows no class of the module: the
  // window's query is asked for by its name.
  if (ventana_) QMetaObject::invokeMethod(ventana_, "ConsultarEmpresa", Qt::DirectConnection);
  QApplication::processEvents();
  const QImage imagen = grab().toImage();
  codigoSalida_ = !imagen.isNull() && imagen.save(captura_, "PNG") ? 0 : 2;
  close();
  // The module kept its window (a row being typed, and nobody to answer for it): the
  // unattended run ends all the same, and what was typed is dropped.
  if (isVisible()) QCoreApplication::exit(codigoSalida_);
}

void THostWindow::closeEvent(QCloseEvent* event) {
  // The module's window settles a row being typed first: the user may keep it open, and the
  // menu with it.
  if (ventana_ && !ventana_->close()) {
    event->ignore();
    return;
  }
  // The module closes its window itself (closed already, it asks nothing again) and frees it.
  modulo_.Descargar();
  event->accept();
}

bool THostWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == marco_ && event->type() == QEvent::Resize)
    modulo_.Redimensionar(marco_->height(), marco_->width());
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace host
