/*
 * Shows the tool tip of the watched control the mouse enters in one shared label, and puts the
 * resting text back on leaving.
 */
#include "src/framework/HintPanel.h"

#include <QEvent>
#include <QWidget>

namespace framework {

// The label is also the parent, so destroying it destroys this filter.
THintPanel::THintPanel(QLabel* pd, QString textoReposo)
    : QObject(pd), pd_(pd), textoReposo_(std::move(textoReposo)) {
  if (pd_) pd_->setText(textoReposo_);
}

void THintPanel::Vigilar(QWidget* control) {
  if (control) control->installEventFilter(this);
}

void THintPanel::MostrarAyuda(const QString& hint) {
  if (pd_) pd_->setText(hint.isEmpty() ? textoReposo_ : hint);
}

bool THintPanel::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Enter) {
    if (auto* control = qobject_cast<QWidget*>(watched); control && !control->toolTip().isEmpty())
      MostrarAyuda(control->toolTip());
  } else if (event->type() == QEvent::Leave) {
    MostrarAyuda(QString());
  }
  // The base class returns false, so the control still receives the event.
  return QObject::eventFilter(watched, event);
}

}  // namespace framework
