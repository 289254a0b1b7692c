/*
 * Builds the deduction dataset and its four parameterised lookups, then attaches the row rules to
 * the dataset's events. While a row is being edited, validating the employee refills the contract
 * and validating the concept works out the sequence number; posting checks both codes and works
 * the number out again. The lookups are shared state: the employee and concept queries serve both
 * the validators and the calculated fields, so each use here requeries with its own values before
 * reading. SetRemoteServer hands all five datasets the connection they work on.
 */
#include "src/deductions/DtmZaRadid.h"

#include <algorithm>

#include "platform/data/Field.h"
#include "platform/data/SClientDataSet.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "src/services/QueryHelpers.h"
#include "src/session/SessionState.h"

namespace deductions {

namespace {

// One row of the field table below. tamano is 0 for the types that are given no length, etiqueta
// is read as UTF-8 because of its accents, and llave matters only for data fields, since
// calculated ones never reach the provider flags.
struct Campo {
  const char* nombre;
  data::TFieldType tipo;
  int tamano;
  const char* etiqueta;
  data::TFieldKind clase;
  bool requerido;
  bool llave;
};

// The persistent fields of the main dataset, in order.
constexpr Campo kCampos[] = {
    {"ACT_USUA", data::ftFixedChar, 8, "Usuario", data::fkData, true, false},
    {"ACT_HORA", data::ftDateTime, 0, "Fecha", data::fkData, true, false},
    {"ACT_ESTA", data::ftFixedChar, 1, "Operación", data::fkData, true, false},
    {"COD_EMPR", data::ftSmallint, 0, "Código Empresa", data::fkData, true, true},
    {"COD_EMPL", data::ftFloat, 0, "Identificación", data::fkData, false, true},
    {"NRO_CONT", data::ftFixedChar, 12, "Nro. Contrato", data::fkData, false, true},
    {"COD_CONC", data::ftSmallint, 0, "Código Concepto", data::fkData, false, true},
    {"SEC_CONC", data::ftInteger, 0, "Secuencial Concepto", data::fkData, true, false},
    {"FEC_PROC", data::ftDateTime, 0, "Fecha Proceso", data::fkData, false, false},
    {"NUM_CUOT", data::ftFloat, 0, "Numero de Cuotas", data::fkData, false, false},
    {"DtfNmbEmpleado", data::ftString, 50, "Nombres Empleado", data::fkCalculated, false, false},
    {"DtfApeEmpleado", data::ftString, 50, "Apellidos Empleados", data::fkCalculated, false, false},
    {"DtfNmbConcepto", data::ftString, 80, "Concepto", data::fkCalculated, false, false},
    {"DtfNmbEmpresa", data::ftString, 255, "Empresa", data::fkCalculated, false, false},
};

// The dataset becomes a child of owner, which destroys it. Without a sentencia the command text is
// left unset, as for the concept, company and sequence lookups, which only name their provider.
data::SClientDataSet* Consulta(QObject* owner, const char* nombre, const char* proveedor,
                               const QString& sentencia = QString()) {
  auto* ds = new data::SClientDataSet(owner);
  ds->setObjectName(QString::fromLatin1(nombre));
  ds->SetProviderName(QString::fromLatin1(proveedor));
  if (!sentencia.isEmpty()) ds->SetCommandText(sentencia);
  return ds;
}

void Parametro(data::SClientDataSet* ds, data::TFieldType tipo, const char* nombre) {
  ds->Params().CreateParam(tipo, QString::fromLatin1(nombre));
}

void CampoConsulta(data::SClientDataSet* ds, const char* nombre, data::TFieldType tipo,
                   int tamano = 0) {
  ds->AddField(QString::fromLatin1(nombre), tipo, tamano);
}

// An inserted row counts as being edited, so the validators apply to new rows as well; in any
// other state they return without querying.
bool Editando(const data::TDataSet& ds) {
  return ds.State() == data::dsEdit || ds.State() == data::dsInsert;
}

// nombre must be a field of the dataset, because the pointer found is dereferenced at once. The
// reference is writable even when the dataset is const, which CalcularSecuencia uses to store its
// result.
data::TField& F(const data::TDataSet& ds, const char* nombre) {
  return *ds.FieldByName(QString::fromLatin1(nombre));
}

}  // namespace

TDtmZaRadid::TDtmZaRadid(QObject* parent) : QObject(parent) {
  setObjectName(QStringLiteral("DtmZaRadid"));

  qryZaRadid_ =
      Consulta(this, "QryZaRadid", "DtspZaRadid", QStringLiteral("SELECT * FROM NM_DESDO"));
  qryZaRadid_->SetSMainTable(QStringLiteral("NM_DESDO"));
  qryZaRadid_->SetSAuditFields(false);  // the module stamps the audit columns itself
  // The provider flags set at the end of this loop separate writing a column from using it to find
  // the row. Audit columns get only the first, so a differing stamp plays no part in matching a
  // row; the other data columns get both.
  for (const Campo& c : kCampos) {
    data::TField* f =
        qryZaRadid_->AddField(QString::fromLatin1(c.nombre), c.tipo, c.tamano, c.clase);
    f->SetDisplayLabel(QString::fromUtf8(c.etiqueta));
    f->SetRequired(c.requerido);
    if (c.clase != data::fkData) {
      // The names are shown narrower than they may be long, so that the row fits the window.
      f->SetDisplayWidth(std::min(c.tamano, 30));
      // A calculated field has no column to update, so it skips the provider flags. Its lengths of
      // 50, 80 and 255 all end up 30 wide.
      continue;
    }
    // The audit columns are only written; the key fields also form the row key.
    if (data::IsAuditColumn(f->FieldName()))
      f->SetProviderFlags(data::pfInUpdate);
    else if (c.llave)
      f->SetProviderFlags(data::pfInUpdate | data::pfInWhere | data::pfInKey);
    else
      f->SetProviderFlags(data::pfInUpdate | data::pfInWhere);
  }

  // The join gives one row per contract of the employee, so several contracts mean several rows.
  // An employee without a contract gives none, and QryZaRadidCOD_EMPLValidate then reports the
  // code as not existing.
  qryEmpleado_ = Consulta(this, "QryEmpleado", "DtsPEmpleado",
                          QStringLiteral("SELECT B.NRO_CONT, A.NOM_EMPL, A.APE_EMPL\n"
                                         "FROM BI_EMPLE A, NM_CONTR B\n"
                                         "WHERE A.COD_EMPR = B.COD_EMPR\n"
                                         "AND A.COD_EMPL = B.COD_EMPL\n"
                                         "AND A.COD_EMPR = :P_COD_EMPR\n"
                                         "AND A.COD_EMPL = :P_COD_EMPL"));
  // Starts from an empty list so that the two parameters created next are the only ones. Their
  // order, company and then employee, is the order in which the values are handed to ReConsultar.
  qryEmpleado_->Params().Clear();
  Parametro(qryEmpleado_, data::ftSmallint, "P_COD_EMPR");
  Parametro(qryEmpleado_, data::ftFloat, "P_COD_EMPL");
  CampoConsulta(qryEmpleado_, "NRO_CONT", data::ftFixedChar, 12);
  CampoConsulta(qryEmpleado_, "NOM_EMPL", data::ftString, 40);
  CampoConsulta(qryEmpleado_, "APE_EMPL", data::ftString, 40);

  qryNmConce_ = Consulta(this, "QryNmConce", "DtsPNmConce");
  Parametro(qryNmConce_, data::ftSmallint, "P_COD_EMPR");
  Parametro(qryNmConce_, data::ftSmallint, "P_COD_CONC");
  CampoConsulta(qryNmConce_, "NOM_CONC", data::ftFixedChar, 40);

  qryEmpresa_ = Consulta(this, "QryEmpresa", "DtsPEmpresa");
  Parametro(qryEmpresa_, data::ftSmallint, "P_COD_EMPR");
  CampoConsulta(qryEmpresa_, "INI_EMPR", data::ftFixedChar, 10);
  CampoConsulta(qryEmpresa_, "nom_empr", data::ftFixedChar, 80);

  qryMaxSecConc_ = Consulta(this, "QryMaxSecConc", "DtsPMaxSecConc");
  Parametro(qryMaxSecConc_, data::ftSmallint, "P_COD_EMPR");
  Parametro(qryMaxSecConc_, data::ftFloat, "P_COD_EMPL");
  Parametro(qryMaxSecConc_, data::ftString, "P_NRO_CONT");
  Parametro(qryMaxSecConc_, data::ftSmallint, "P_COD_CONC");
  CampoConsulta(qryMaxSecConc_, "SEC_CONC", data::ftInteger);

  data::SClientDataSet& q = *qryZaRadid_;
  q.OnNewRecord = [this](data::TDataSet& ds) { QryZaRadidNewRecord(ds); };
  q.AfterEdit = [this](data::TDataSet& ds) { QryZaRadidAfterEdit(ds); };
  q.BeforePost = [this](data::TDataSet& ds) { QryZaRadidBeforePost(ds); };
  q.OnCalcFields = [this](data::TDataSet& ds) { QryZaRadidCalcFields(ds); };
  // These two rules hang on single fields, so the fields must already have been added by the loop
  // above.
  F(q, "COD_EMPL").OnValidate = [this](data::TField& f) { QryZaRadidCOD_EMPLValidate(f); };
  F(q, "COD_CONC").OnValidate = [this](data::TField& f) { QryZaRadidCOD_CONCValidate(f); };
}

void TDtmZaRadid::SetRemoteServer(data::SDCOMConnection* connection) {
  for (data::SClientDataSet* ds :
       {qryZaRadid_, qryEmpleado_, qryNmConce_, qryEmpresa_, qryMaxSecConc_})
    ds->SetRemoteServer(connection);
}

void TDtmZaRadid::QryZaRadidNewRecord(data::TDataSet& ds) {
  const session::TSesion& s = session::Sesion();
  // CalcularSecuencia later reads the company from the row, so it has to be there before any code
  // is entered. SEC_CONC gets no default: it is worked out when the concept is validated and again
  // at the post.
  F(ds, "COD_EMPR").SetValue(session::EmpresaActual());
  F(ds, "ACT_USUA").SetAsString(s.gStCodUsua);
  F(ds, "ACT_HORA").SetAsDateTime(rtl::Now());
  // A marks a new row; QryZaRadidAfterEdit puts M in its place when an existing row is edited.
  F(ds, "ACT_ESTA").SetAsString(QStringLiteral("A"));
}

void TDtmZaRadid::QryZaRadidAfterEdit(data::TDataSet& ds) {
  // The stamp is the time editing began, not the time of the post.
  F(ds, "ACT_USUA").SetAsString(session::Sesion().gStCodUsua);
  F(ds, "ACT_HORA").SetAsDateTime(rtl::Now());
  F(ds, "ACT_ESTA").SetAsString(QStringLiteral("M"));
}

// Takes the four group values from the row itself and adds one to the highest number found: if the
// group has reached 7, the row gets 8. It writes to the row, so its callers run it only for a row
// being edited or posted.
void TDtmZaRadid::CalcularSecuencia() {
  const data::TDataSet& ds = *qryZaRadid_;
  data::SClientDataSet& max = *qryMaxSecConc_;
  // Closing first makes Open run the query again with the new values; opening a dataset that is
  // already open would keep the previous group's result.
  max.Close();
  max.Params().ParamByName(QStringLiteral("P_COD_EMPR")).SetValue(F(ds, "COD_EMPR").Value());
  max.Params().ParamByName(QStringLiteral("P_COD_EMPL")).SetValue(F(ds, "COD_EMPL").Value());
  max.Params().ParamByName(QStringLiteral("P_NRO_CONT")).SetValue(F(ds, "NRO_CONT").Value());
  max.Params().ParamByName(QStringLiteral("P_COD_CONC")).SetValue(F(ds, "COD_CONC").Value());
  max.Open();
  F(ds, "SEC_CONC").SetAsInteger(F(max, "SEC_CONC").AsInteger() + 1);
}

void TDtmZaRadid::QryZaRadidBeforePost(data::TDataSet& ds) {
  // Both codes are checked before the number is worked out, because they are parameters of that
  // query. A null one stops the post with the field's display label, for example "Campo
  // Identificación requerido".
  for (const char* nombre : {"COD_EMPL", "COD_CONC"}) {
    const data::TField& f = F(ds, nombre);
    if (f.IsNull())
      throw rtl::EValidationError(QStringLiteral("Campo ") + f.DisplayLabel() +
                                  QStringLiteral(" requerido"));
  }
  // Every post, of a new or an edited row, takes the next free number of its group.
  CalcularSecuencia();
}

// A new employee brings a new contract but does not recompute SEC_CONC, although both belong to
// the number's group; BeforePost brings it up to date before the row is stored.
void TDtmZaRadid::QryZaRadidCOD_EMPLValidate(data::TField& field) {
  data::TDataSet& ds = *field.DataSet();
  if (!Editando(ds)) return;
  services::ReConsultar(*qryEmpleado_, {session::EmpresaActual(), field.Value()});
  if (qryEmpleado_->IsEmpty()) {
    // Clears the contract so that the one of the previously entered employee does not stay beside
    // a code that was refused.
    F(ds, "NRO_CONT").Clear();
    throw rtl::EValidationError(QStringLiteral("El empleado [") + field.AsString() +
                                QStringLiteral("] no existe!"));
  }
  // The employee's first contract, as the provider lists them.
  F(ds, "NRO_CONT").SetValue(F(*qryEmpleado_, "NRO_CONT").Value());
}

void TDtmZaRadid::QryZaRadidCOD_CONCValidate(data::TField& field) {
  data::TDataSet& ds = *field.DataSet();
  if (!Editando(ds)) return;
  services::ReConsultar(*qryNmConce_, {session::EmpresaActual(), field.Value()});
  if (qryNmConce_->IsEmpty()) {
    // The text is saved before the field is cleared, since the message has to quote the refused
    // code.
    const QString codigo = field.AsString();
    field.Clear();
    throw rtl::EValidationError(QStringLiteral("El Concepto [") + codigo +
                                QStringLiteral("] no existe!"));
  }
  CalcularSecuencia();
}

// Runs for each row whose calculated fields are needed and passes up to three lookups through
// ReConsultar, one for each code that is not null. It moves the cursor of qryEmpleado_, so no
// other code may count on that query's position.
void TDtmZaRadid::QryZaRadidCalcFields(data::TDataSet& ds) {
  const int empresa = session::EmpresaActual();
  const data::TField& codEmpl = F(ds, "COD_EMPL");
  if (!codEmpl.IsNull()) {
    services::ReConsultar(*qryEmpleado_, {empresa, codEmpl.Value()});
    // The names of the row's own contract.
    const QString contrato = F(ds, "NRO_CONT").AsString().trimmed();
    // Both contract numbers are trimmed because the field has a fixed width of 12: "C10" padded
    // with blanks still matches "C10". If no contract matches, the names stay empty and are
    // written that way.
    QString nombres, apellidos;
    for (qryEmpleado_->First(); !qryEmpleado_->Eof(); qryEmpleado_->Next()) {
      if (F(*qryEmpleado_, "NRO_CONT").AsString().trimmed() != contrato) continue;
      nombres = F(*qryEmpleado_, "NOM_EMPL").AsString().trimmed();
      apellidos = F(*qryEmpleado_, "APE_EMPL").AsString().trimmed();
      break;
    }
    F(ds, "DtfNmbEmpleado").SetAsString(nombres);
    F(ds, "DtfApeEmpleado").SetAsString(apellidos);
  }
  const data::TField& codConc = F(ds, "COD_CONC");
  if (!codConc.IsNull()) {
    services::ReConsultar(*qryNmConce_, {empresa, codConc.Value()});
    F(ds, "DtfNmbConcepto").SetAsString(F(*qryNmConce_, "NOM_CONC").AsString().trimmed());
  }
  // The row's own company only decides whether a name is filled in; the one looked up is the
  // session's.
  if (!F(ds, "COD_EMPR").IsNull()) {
    services::ReConsultar(*qryEmpresa_, {empresa});
    F(ds, "DtfNmbEmpresa").SetAsString(F(*qryEmpresa_, "nom_empr").AsString().trimmed());
  }
}

// Names are compared without regard to case, so GSTCODUSUA finds gStCodUsua. For an unknown name
// Value is left untouched and the result is false.
bool TDtmZaRadid::frxRptZaRadidGetValue(const QString& VarName, QVariant& Value) const {
  if (VarName.compare(QLatin1String("gStDateFormat"), Qt::CaseInsensitive) == 0) {
    Value = rtl::FormatSettings().ShortDateFormat;
  } else if (VarName.compare(QLatin1String("gSmCodEmpr"), Qt::CaseInsensitive) == 0) {
    Value = session::EmpresaActual();
  } else if (VarName.compare(QLatin1String("gStCodUsua"), Qt::CaseInsensitive) == 0) {
    Value = session::Sesion().gStCodUsua;
  } else if (VarName.compare(QLatin1String("gStNomProg"), Qt::CaseInsensitive) == 0) {
    Value = QString::fromLatin1(kCodigoPrograma);
  } else {
    return false;
  }
  return true;
}

TListadoZaRadid TDtmZaRadid::frxRptZaRadid(data::TDataSet* empresa) const {
  TListadoZaRadid listado;
  // These are the names the datasets carry inside the list, and they differ from the object names:
  // the main dataset, QryZaRadid as an object, is listed as QryNmDesto.
  listado.datasets = {{QStringLiteral("GnEmpre"), empresa},
                      {QStringLiteral("QryNmDesto"), qryZaRadid_}};
  return listado;
}

}  // namespace deductions
