#include "host/UnattendedBoxes.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QTextStream>
#include <cstdio>

namespace host {

TAvisosDesatendidos::TAvisosDesatendidos(QObject* parent) : QObject(parent) {
  vigia_.setInterval(50);
  connect(&vigia_, &QTimer::timeout, this, &TAvisosDesatendidos::Revisar);
}

void TAvisosDesatendidos::Vigilar() { vigia_.start(); }

void TAvisosDesatendidos::Revisar() {
  auto* caja = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
  if (!caja || !caja->isVisible()) return;
  const QString texto = caja->text();
  avisos_ << texto;
  QTextStream(stderr) << caja->windowTitle() << ": " << texto << '\n';
  // The escape answer is the one that changes nothing (no, cancel, or the only button).
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(caja, &escape);
  if (caja->isVisible()) caja->reject();
}

}  // namespace host
