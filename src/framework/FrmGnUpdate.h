#pragma once
// TFrmGnUpdate: the group update's dialog. The grid StrngGrdUpdate lists the columns of the
// list (DESCRIPCION, CAMPO, TIPO, VALOR); the user types new values in VALOR (the only
// column that takes typing; CAMPO and TIPO cannot be selected). EdtCampos finds the first
// row whose description contains the text typed, letter case ignored, and brings it to the
// top. "Si" (SpeedButton1) accepts the rows with a value, as FIELD=VALUE pairs in
// FCAmposBloqueo, and closes with mrYes; with no value typed it raises "No Existen
// Modificaciones Para Actualizar!!!" and stays open. "No" (SpeedButton2) closes with
// mrCancel. The dialog lives for one operation and is shown modally through the dialogs seam.

#include <QDialog>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

#include "src/framework/CamposActualizacion.h"

class QLabel;
class QLineEdit;
class QTableWidget;
class QToolButton;

namespace data {
class TDataSet;
}

namespace framework {

// The update statement of "Log General" and the values of the parameters it adds to the
// main query's (the dates typed; the audit values are the caller's).
struct TSentenciaGrupo {
  QString texto;
  QHash<QString, QVariant> valores;
};

class TFrmGnUpdate : public QDialog {
  Q_OBJECT

 public:
  explicit TFrmGnUpdate(QWidget* owner = nullptr);

  // Shows the dialog over `lista`; true when the user accepted, with the accepted changes in
  // `cambios` (FIELD=VALUE pairs, UnirCambios). Each value is checked against its field of
  // `dataset` on "Si": a bad one is refused there and the dialog stays open.
  bool FboGn_EstructurarCambios(const TListaCampos& lista, const data::TDataSet& dataset,
                                QString& cambios);
  // Shows the dialog over `lista`; true when the user accepted and the set clause is not
  // empty, with the update statement over the main query of `dataset` in `sentencia`.
  bool FboGn_EstructurarUpdate(const TListaCampos& lista, const data::TDataSet& dataset,
                               const QString& sentenciaPrincipal, TSentenciaGrupo& sentencia);

  QTableWidget* StrngGrdUpdate() const { return grid_; }
  QLineEdit* EdtCampos() const { return edtCampos_; }
  QToolButton* SpeedButton1() const { return si_; }
  QToolButton* SpeedButton2() const { return no_; }
  const QString& FCAmposBloqueo() const { return fCamposBloqueo_; }
  // The rows with a value, in row order (CAMPO, TIPO and VALOR trimmed).
  QList<TAsignacion> Asignaciones() const;

  void EdtCamposChange(const QString& texto);
  void SpeedButton1Click();
  void SpeedButton2Click();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // Fills the grid from `lista` and shows the dialog; true on "Si".
  bool Mostrar(const TListaCampos& lista, const data::TDataSet& dataset);

  QTableWidget* grid_ = nullptr;
  QLineEdit* edtCampos_ = nullptr;
  QLabel* label1_ = nullptr;
  QToolButton* si_ = nullptr;
  QToolButton* no_ = nullptr;
  QString fCamposBloqueo_;
  const data::TDataSet* dataset_ = nullptr;
};

}  // namespace framework
