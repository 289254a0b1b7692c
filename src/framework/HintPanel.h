#pragma once
// The status panel PD that shows the hint (tool tip) of the control under the mouse, and
// its resting text when the mouse is over nothing with a hint.

#include <QLabel>
#include <QObject>
#include <QPointer>
#include <QString>

namespace framework {

// The resting text of PD: the maker's name.
inline constexpr const char* kTextoReposoPD = "Zentia HCM";

class THintPanel : public QObject {
  Q_OBJECT

 public:
  explicit THintPanel(QLabel* pd, QString textoReposo = QString::fromLatin1(kTextoReposoPD));

  // Watches `control`: entering it shows its tool tip in PD (when it has one), leaving it
  // restores the resting text.
  void Vigilar(QWidget* control);
  // PD shows `hint`, or the resting text when `hint` is empty.
  void MostrarAyuda(const QString& hint);
  const QString& TextoReposo() const { return textoReposo_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QPointer<QLabel> pd_;
  QString textoReposo_;
};

}  // namespace framework
