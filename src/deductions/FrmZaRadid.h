#pragma once
// TfrmZaRadid: the installment-deduction window, the module's only window. It is the
// suite's maintenance window dressed for NM_DESDO: its grid columns, a form view with the
// deduction's fields, the employee and concept lookups, the date button and the labels that
// lead to the programs maintaining employees, contracts and concepts. Login, company
// selector, rights and the tools come from the maintenance window.

#include <QString>

#include "src/framework/FormaMaestro.h"

class QLabel;

namespace kit {
class TDBEdit;
class TZInfoAyuda;
class TZNotas;
class TZPField;
class TZsFecha;
}  // namespace kit

namespace deductions {

class TDtmZaRadid;

// The window's caption.
inline constexpr const char* kTituloVentana =
    "GESTION ADMON. DE REC. HUMANOS - Nómina - Maestro Descuentos Adicionales de Cuotas";

class TfrmZaRadid : public framework::TfrmFormaMaestro {
  Q_OBJECT

 public:
  // The window over `dtm`, the module's data module, which outlives it.
  explicit TfrmZaRadid(TDtmZaRadid& dtm, QWidget* parent = nullptr);

  TDtmZaRadid& Dtm() const { return dtm_; }

  // Company change: the framework's, then the information labels for the new company.
  void cmbEmpresaChange() override;
  // The lookups: only while the main dataset is being edited or inserted.
  void ZPFldCodEmplClick();
  void ZPFldCodConcClick();
  // "Imprimir": the printed list of the deductions on a printer chosen in the print dialog.
  void SpBImprimirClick() override;
  // The printed list of every row of the current query as a PDF; "" when written whole.
  QString ImprimirListadoPdf(const QString& archivo) override;
  // "Presentación Preliminar": the printed list of every row of the current query in the
  // preview.
  void spbPreviewClick() override;

  // ---- the form view's controls (each carries its name as objectName) ----
  QWidget* PnlForma() const { return pnlForma_; }
  QLabel* Label1() const { return label1_; }  // "Nro. Contrato"
  QLabel* Label2() const { return label2_; }  // "Identificación"
  QLabel* Label5() const { return label5_; }  // "Concepto"
  kit::TDBEdit* DBEdtCodEmpl() const { return dbEdtCodEmpl_; }
  kit::TDBEdit* DBEdtCodConc() const { return dbEdtCodConc_; }
  kit::TZPField* ZPFldCodEmpl() const { return zpFldCodEmpl_; }
  kit::TZPField* ZPFldCodConc() const { return zpFldCodConc_; }
  kit::TZNotas* ZNtsCodEmpl() const { return zNtsCodEmpl_; }
  kit::TZsFecha* ZsFecha1() const { return zsFecha1_; }
  kit::TZInfoAyuda* ZInfoAyuda1() const { return zInfoAyuda1_; }

 protected:
  // First showing, before the framework's start-up: the main dataset and the program code.
  void IniciarForma() override;

 private:
  void ConstruirColumnas();
  void ConstruirForma();
  // Whether the lookup buttons' dataset is being edited or inserted.
  bool Editando() const;
  // Runs the lookup `boton` describes in the module's lookup window.
  void EjecutarCaptura(kit::TZPField& boton);

  TDtmZaRadid& dtm_;
  QWidget* pnlForma_ = nullptr;
  QLabel* label1_ = nullptr;
  QLabel* label2_ = nullptr;
  QLabel* label5_ = nullptr;
  kit::TDBEdit* dbEdtCodEmpl_ = nullptr;
  kit::TDBEdit* dbEdtCodConc_ = nullptr;
  kit::TZPField* zpFldCodEmpl_ = nullptr;
  kit::TZPField* zpFldCodConc_ = nullptr;
  kit::TZNotas* zNtsCodEmpl_ = nullptr;
  kit::TZsFecha* zsFecha1_ = nullptr;
  kit::TZInfoAyuda* zInfoAyuda1_ = nullptr;
};

}  // namespace deductions
