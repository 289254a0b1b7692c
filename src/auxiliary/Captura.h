#pragma once
// TCaptura: the module's one lookup window. A lookup field button (kit::TZPField) describes a
// lookup by its properties; the window's button handler fills the button's statement and
// calls EjecutarCaptura. The window runs the statement (first empty, then every row or the
// user's query by example), lets the user search it (search as you type in a chosen column,
// search by value) and, on acceptance, copies the chosen row into the edited record as the
// button's Variables and Destino pair them.
//
// One instance lives from the module's load to its unload; each use clears and refills its
// lists, and its query is closed after every use.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QStringList>

class QLabel;
class QLineEdit;
class QShowEvent;
class QPushButton;
class QToolButton;

namespace data {
class SClientDataSet;
class SDCOMConnection;
class TDataSet;
class TDataSource;
class TField;
}  // namespace data

namespace kit {
class TZNavegador;
class TZPField;
class TZSDBQbe;
class TZentiaDBgrid;
class TZsCmbCodigo;
}  // namespace kit

namespace auxiliary {

class TCaptura : public QDialog {
  Q_OBJECT

 public:
  // Create: the window's components and its three string lists.
  explicit TCaptura(QWidget* AOwner = nullptr);
  ~TCaptura() override;

  // The entry point of the windows' button handlers: runs the lookup `boton` describes
  // (its Tag 0 runs the query at once, any other value opens the query by example first)
  // and answers whether the user accepted a row.
  bool EjecutarCaptura(kit::TZPField& boton);

  // Does the work for EjecutarCaptura. `valores` is replaced by the values taken, in
  // `variables` order, when any were taken.
  bool MostrarCaptura(data::SDCOMConnection* servidor, data::TDataSet* dataset,
                      const QStringList& query, const QStringList& variables,
                      const QStringList& destino, QStringList& valores, const QStringList& titulos,
                      const QString& titulo);

  // ---- the components (each carries its name as objectName) ----
  data::SClientDataSet* CdsTmp() const { return cdsTmp_; }
  data::TDataSource* Datos1() const { return datos1_; }
  kit::TZsCmbCodigo* CmbCampos() const { return cmbCampos_; }
  QLineEdit* edtBusqueda() const { return edtBusqueda_; }
  QLineEdit* edtValor() const { return edtValor_; }
  QToolButton* SpeedButton1() const { return speedButton1_; }
  kit::TZentiaDBgrid* DBGrid1() const { return dbGrid1_; }
  kit::TZNavegador* Navegador() const { return navegador_; }
  kit::TZSDBQbe* ZSDBQbe1() const { return zsDbQbe1_; }
  QPushButton* BitBtnAceptar() const { return bitBtnAceptar_; }
  QPushButton* BitBtnCancelar() const { return bitBtnCancelar_; }
  QPushButton* BitBtnAyuda() const { return bitBtnAyuda_; }
  QLabel* LblVersion() const { return lblVersion_; }
  QLabel* ImgZentia() const { return imgZentia_; }

  // ---- window state ----
  bool FBoAbrir = true;
  QStringList FVariables, FValores, FDestino;
  data::TDataSet* FDataSet = nullptr;

 protected:
  // On showing: the version label, the first rows (or the query by example first) and the
  // column chooser.
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void CrearComponentes();
  void FormShow();
  // After every open of CdsTmp: the column titles (or their error) and the grid's layout.
  void CdsTmpAfterOpen();
  // One entry per query column in CmbCampos, the first chosen, both search edits cleared.
  void LlenarCampos();
  // "Aceptar" is enabled only while the query has rows.
  void ActualizarAceptar();
  // The search as you type over the chosen column.
  void EdtBusquedaChange();
  void SpeedButton1Click();
  void CmbCamposChange();
  void DBGrid1DblClick();
  // Copies the chosen row into the edited record and keeps the values taken.
  void BitBtnAceptarClick();
  void BitBtnAyudaClick();
  void ImgZentiaClick();
  // The query column chosen in CmbCampos, or null.
  data::TField* CampoElegido() const;
  // Puts back the text the search edit had before the last key press.
  void RestaurarBusqueda();

  data::SClientDataSet* cdsTmp_ = nullptr;
  data::TDataSource* datos1_ = nullptr;
  kit::TZsCmbCodigo* cmbCampos_ = nullptr;
  QLineEdit* edtBusqueda_ = nullptr;
  QLineEdit* edtValor_ = nullptr;
  QToolButton* speedButton1_ = nullptr;
  kit::TZentiaDBgrid* dbGrid1_ = nullptr;
  kit::TZNavegador* navegador_ = nullptr;
  kit::TZSDBQbe* zsDbQbe1_ = nullptr;
  QPushButton* bitBtnAceptar_ = nullptr;
  QPushButton* bitBtnCancelar_ = nullptr;
  QPushButton* bitBtnAyuda_ = nullptr;
  QLabel* lblVersion_ = nullptr;
  QLabel* imgZentia_ = nullptr;
  // The column titles of the running lookup.
  QStringList titulos_;
  // The search text before the last key press, put back when a text does not convert.
  QString textoAnterior_;
  bool restaurando_ = false;
  // The row was accepted by a double click on the grid.
  bool dobleClick_ = false;
  // The button of the running lookup.
  QPointer<kit::TZPField> boton_;
};

// The module's lookup window ("Captura"): the most recently created instance still alive,
// null while there is none.
TCaptura* Captura();

}  // namespace auxiliary
