#pragma once
// TDtmZaRadid: the data module of the installment deductions (NM_DESDO). For an employee's
// contract and a payroll concept, a deduction has a sequence number, a number of
// installments and a processing date. The module holds the main dataset, the four lookups
// it validates and names rows with, the field rules (employee and concept validation, the
// sequence number, new-row defaults, the audit stamp taken when editing begins, the
// display names) and the printed list's data and variables.
//
// Every dataset works on the window's connection (SetRemoteServer) and for the session's
// current company (session::EmpresaActual(), not the row's COD_EMPR); the user of the stamps
// and of the printed list is the session's.

#include <QObject>
#include <QString>
#include <QVariant>

#include "src/deductions/ListadoZaRadid.h"

namespace data {
class SClientDataSet;
class SDCOMConnection;
class TDataSet;
class TField;
}  // namespace data

namespace deductions {

// The program this module maintains.
inline constexpr const char* kCodigoPrograma = "ZZaRadid";

class TDtmZaRadid : public QObject {
  Q_OBJECT

 public:
  explicit TDtmZaRadid(QObject* parent = nullptr);

  // The main dataset and the lookups.
  data::SClientDataSet* QryZaRadid() const { return qryZaRadid_; }
  data::SClientDataSet* QryEmpleado() const { return qryEmpleado_; }
  data::SClientDataSet* QryNmConce() const { return qryNmConce_; }
  data::SClientDataSet* QryEmpresa() const { return qryEmpresa_; }
  data::SClientDataSet* QryMaxSecConc() const { return qryMaxSecConc_; }

  // The window's connection, for every dataset of the module.
  void SetRemoteServer(data::SDCOMConnection* connection);

  // ---- the dataset rules, bound to QryZaRadid and its fields ----
  void QryZaRadidNewRecord(data::TDataSet& dataset);
  void QryZaRadidAfterEdit(data::TDataSet& dataset);
  void QryZaRadidBeforePost(data::TDataSet& dataset);
  void QryZaRadidCalcFields(data::TDataSet& dataset);
  void QryZaRadidCOD_EMPLValidate(data::TField& field);
  void QryZaRadidCOD_CONCValidate(data::TField& field);

  // SEC_CONC of the current row := the highest sequence number of its company, employee,
  // contract and concept, plus 1.
  void CalcularSecuencia();

  // The printed list's variables: answers whether `VarName` is one of the module's and, if
  // so, its value. Other names are left to the report engine.
  bool frxRptZaRadidGetValue(const QString& VarName, QVariant& Value) const;
  // The printed list over the main dataset and `empresa` (the window's company dataset).
  TListadoZaRadid frxRptZaRadid(data::TDataSet* empresa) const;

 private:
  data::SClientDataSet* qryZaRadid_;
  data::SClientDataSet* qryEmpleado_;
  data::SClientDataSet* qryNmConce_;
  data::SClientDataSet* qryEmpresa_;
  data::SClientDataSet* qryMaxSecConc_;
};

}  // namespace deductions
