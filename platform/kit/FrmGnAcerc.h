#pragma once
// TFrmGnAcerc: the suite's about box. It shows the window title, the program code and the
// dates and versions of the host and of the application server, under the suite's brand.

#include <QDialog>
#include <QString>
#include <QStringList>

class QLabel;

namespace kit {

class TFrmGnAcerc : public QDialog {
  Q_OBJECT

 public:
  // The box is created owned by a window.
  explicit TFrmGnAcerc(QWidget* owner = nullptr);

  // Fills the box with the six values, shown in this order.
  void PGn_Acercade(const QString& titulo, const QString& programa, const QString& fechaHost,
                    const QString& versionHost, const QString& fechaServidor,
                    const QString& versionServidor);
  // The six values as the labels show them, in the order of PGn_Acercade.
  QStringList Valores() const;

 private:
  QLabel* lblTitulo_;
  QLabel* lblPrograma_;
  QLabel* lblFechaHost_;
  QLabel* lblVersionHost_;
  QLabel* lblFechaServidor_;
  QLabel* lblVersionServidor_;
};

}  // namespace kit
