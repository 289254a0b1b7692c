/*
 * Builds the window that maintains the deductions: a grid, a panel of data-bound edits with two
 * lookup buttons, and the printing commands. Controls and data arrive separately: the constructor
 * ties the edits to the base window's data source, and IniciarForma later supplies the module's
 * dataset and the connection. The lookup buttons act only while that dataset is being edited, so a
 * click before IniciarForma does nothing. A change of company binds the label links again, and
 * printing passes the module and the company dataset to the report functions.
 */
#include "src/deductions/FrmZaRadid.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>

#include "platform/data/DataSource.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/ZInfoAyuda.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZPField.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsFecha.h"
#include "src/auxiliary/Captura.h"
#include "src/auxiliary/PermisosLabels.h"
#include "src/deductions/DtmZaRadid.h"
#include "platform/rtl/Exceptions.h"
#include "src/deductions/RptZaRadid.h"
#include "src/session/SessionState.h"

namespace deductions {

namespace {

// The grid's columns, in order.
constexpr const char* kColumnas[] = {"COD_EMPL", "DtfNmbEmpleado", "DtfApeEmpleado", "NRO_CONT",
                                     "SEC_CONC", "COD_CONC",       "DtfNmbConcepto", "NUM_CUOT",
                                     "FEC_PROC", "COD_EMPR",       "DtfNmbEmpresa"};

}  // namespace

// The data module is held by reference and not owned, so it must outlive the window.
TfrmZaRadid::TfrmZaRadid(TDtmZaRadid& dtm, QWidget* parent)
    : framework::TfrmFormaMaestro(parent), dtm_(dtm) {
  setObjectName(QStringLiteral("frmZaRadid"));
  setWindowTitle(QString::fromUtf8(kTituloVentana));
  resize(715, 560);
  NotasZentia()->SetTituloForma(QStringLiteral("Descuentos Adicionales de Cuotas"));
  ConstruirColumnas();
  ConstruirForma();
}

// Only names are set here, because the dataset comes later, in IniciarForma. Each name must match
// a field of the module's main dataset; its three audit columns are left out of the grid.
void TfrmZaRadid::ConstruirColumnas() {
  kit::TDBGridColumns& columnas = DBGFrm()->Columns();
  for (const char* nombre : kColumnas) columnas.Add()->SetFieldName(QString::fromLatin1(nombre));
}

void TfrmZaRadid::ConstruirForma() {
  // The panel is created without a parent; the scroll area takes it over at the end of this
  // method.
  pnlForma_ = new QWidget;
  pnlForma_->setObjectName(QStringLiteral("pnlForma"));
  auto* rejilla = new QGridLayout(pnlForma_);
  // Column 5 and row 8 lie just past the last ones used, 4 and 7. Giving them the stretch sends
  // spare space there and keeps the controls together at the top left. A control added in row 8
  // would need this moved.
  rejilla->setColumnStretch(5, 1);
  rejilla->setRowStretch(8, 1);
  data::TDataSource* fuente = dtsFrm();

  const auto etiqueta = [&](const char* nombre, const char* texto, int fila) {
    auto* l = new QLabel(QString::fromUtf8(texto), pnlForma_);
    l->setObjectName(QString::fromLatin1(nombre));
    rejilla->addWidget(l, fila, 0);
    return l;
  };
  // An edit at `fila`, `columna`, over `columnas` columns of the grid.
  const auto edit = [&](const char* nombre, const char* campo, bool soloLectura, int fila,
                        int columna, int columnas, int ancho, QLabel* titulo) {
    auto* e = new kit::TDBEdit(pnlForma_);
    e->setObjectName(QString::fromLatin1(nombre));
    e->SetDataSource(fuente);
    e->SetDataField(QString::fromLatin1(campo));
    if (soloLectura) e->SetReadOnly(true);
    e->setFixedWidth(ancho);
    rejilla->addWidget(e, fila, columna, 1, columnas, Qt::AlignLeft);
    // The buddy is what TnvPermisosLabels calls the label's focus control. A null titulo is
    // allowed, as for the concept's name, which stands beside its code without a label.
    if (titulo) titulo->setBuddy(e);
    return e;
  };
  const auto busqueda = [&](const char* nombre, const QStringList& campos, const char* titulo,
                            const QStringList& titulos) {
    auto* b = new kit::TZPField(pnlForma_);
    b->setObjectName(QString::fromLatin1(nombre));
    // The same field names serve as the lookup's variables and as its destination, so the chosen
    // columns go to fields of the same name.
    b->SetVariables(campos);
    b->SetDestino(campos);
    b->SetTitulo(QString::fromUtf8(titulo));
    b->SetTitulos(titulos);
    b->SetDataBaseName(QStringLiteral("DBZentia"));
    return b;
  };

  label1_ = etiqueta("Label1", "Nro. Contrato", 0);
  // Read-only because the contract follows from the employee: the module's validation or the
  // lookup button fills it in.
  edit("DbEdtNroCont", "NRO_CONT", true, 0, 1, 1, 110, label1_);

  label2_ = etiqueta("Label2", "Identificación", 1);
  dbEdtCodEmpl_ = edit("DBEdtCodEmpl", "COD_EMPL", false, 1, 1, 1, 110, label2_);
  // The four titles follow the column order of the SELECT in ZPFldCodEmplClick: COD_EMPL,
  // NRO_CONT, NOM_EMPL, APE_EMPL. Change the two together.
  zpFldCodEmpl_ = busqueda("ZPFldCodEmpl", {QStringLiteral("COD_EMPL"), QStringLiteral("NRO_CONT")},
                           " Lista de Empleados",
                           {QStringLiteral("Identificación"), QStringLiteral("Nro. Contrato"),
                            QStringLiteral("Nombres"), QStringLiteral("Apellidos")});
  zpFldCodEmpl_->OnClick = [this] { ZPFldCodEmplClick(); };
  rejilla->addWidget(zpFldCodEmpl_, 1, 2);
  zNtsCodEmpl_ = new kit::TZNotas(pnlForma_);
  zNtsCodEmpl_->setObjectName(QStringLiteral("ZNtsCodEmpl"));
  zNtsCodEmpl_->setToolTip(QStringLiteral("Notas Zentia"));
  zNtsCodEmpl_->SetTituloForma(QStringLiteral("Maestro "));
  zNtsCodEmpl_->SetForma(this);
  zNtsCodEmpl_->SetCampo(QStringLiteral("COD_EMPL"));
  rejilla->addWidget(zNtsCodEmpl_, 1, 3);

  edit("DBEdtNmbEmpleado", "DtfNmbEmpleado", true, 2, 1, 4, 300, etiqueta("Label3", "Nombres", 2));
  edit("DBEdtApeEmpleado", "DtfApeEmpleado", true, 3, 1, 4, 300,
       etiqueta("Label4", "Apellidos", 3));
  // Read-only because the module works the number out itself, and at each post would replace
  // anything typed here.
  edit("DBEdit1", "SEC_CONC", true, 4, 1, 1, 110, etiqueta("Label6", "Secuencial", 4));

  label5_ = etiqueta("Label5", "Concepto", 5);
  dbEdtCodConc_ = edit("DBEdtCodConc", "COD_CONC", false, 5, 1, 1, 110, label5_);
  zpFldCodConc_ = busqueda("ZPFldCodConc", {QStringLiteral("COD_CONC")}, " Lista de Conceptos",
                           {QStringLiteral("Código"), QStringLiteral("Concepto")});
  zpFldCodConc_->OnClick = [this] { ZPFldCodConcClick(); };
  rejilla->addWidget(zpFldCodConc_, 5, 2);
  edit("DBEdtNmbConcepto", "DtfNmbConcepto", true, 5, 3, 2, 300, nullptr);

  edit("DBEdtNroCuot", "NUM_CUOT", false, 6, 1, 1, 110, etiqueta("Label7", "Nro. Coutas", 6));
  edit("DBEdtFecProc", "FEC_PROC", false, 7, 1, 1, 110, etiqueta("Label8", "Fecha Proceso", 7));
  // Bound to the same source and field as the edit beside it, so both work on one value.
  zsFecha1_ = new kit::TZsFecha(pnlForma_);
  zsFecha1_->setObjectName(QStringLiteral("ZsFecha1"));
  zsFecha1_->setToolTip(QStringLiteral("Fecha"));
  zsFecha1_->SetDataSource(fuente);
  zsFecha1_->SetDatField(QStringLiteral("FEC_PROC"));
  rejilla->addWidget(zsFecha1_, 7, 2);

  zInfoAyuda1_ = new kit::TZInfoAyuda(this);
  zInfoAyuda1_->setObjectName(QStringLiteral("ZInfoAyuda1"));
  // The scroll area becomes the panel's owner. This comes last because QScrollArea expects the
  // widget's layout to be in place before it is set.
  ScBFrm()->setWidget(pnlForma_);
}

void TfrmZaRadid::IniciarForma() {
  data::SClientDataSet* qry = dtm_.QryZaRadid();
  SetMainDataSet(qry);
  dtm_.SetRemoteServer(DCOMCnction());
  // The edits reach the data through the base window's source, but these components each need the
  // dataset itself. Editando reads it from the employee button, so without this loop both lookups
  // would stay inactive.
  for (kit::TZPField* b : {zpFldCodEmpl_, zpFldCodConc_}) b->SetDataSet(qry);
  zNtsCodEmpl_->SetDataSet(qry);
  zInfoAyuda1_->SetDataSet(qry);
  // The session is shared with code outside this window, so from here on ZZaRadid counts as its
  // current program.
  session::Sesion().gStCodProg = QString::fromLatin1(kCodigoPrograma);
  // The previews of the module's reports get the window's adjustment.
  NvAsignarRptPreview();
}

void TfrmZaRadid::cmbEmpresaChange() {
  framework::TfrmFormaMaestro::cmbEmpresaChange();
  // A local object is enough, because the bindings live in zInfoAyuda1_. The three labels go to
  // the server as "ZNmContr","ZBiEmple","ZNmConce" in that order, and their key lists pair 3 with
  // 3, 2 with 2 and 2 with 2 fields, as ValidarLlaves demands. The focus control check stays off,
  // and an exception leaves through this method.
  auxiliary::TnvPermisosLabels permisos;
  permisos
      .setLabel(label1_, QStringLiteral("ZNmContr"), QStringLiteral("COD_EMPR;COD_EMPL;NRO_CONT"),
                QStringLiteral("COD_EMPR;COD_EMPL;NRO_CONT"))
      .setLabel(label2_, QStringLiteral("ZBiEmple"), QStringLiteral("COD_EMPR;COD_EMPL"),
                QStringLiteral("COD_EMPR;COD_EMPL"))
      .setLabel(label5_, QStringLiteral("ZNmConce"), QStringLiteral("COD_EMPR;COD_CONC"),
                QStringLiteral("COD_EMPR;COD_CONC"))
      .AsignarPermisos(*this, *zInfoAyuda1_);
}

// Asking the employee button is enough for both lookups, since IniciarForma gives the two buttons
// the same dataset. A null dataset counts as not editing.
bool TfrmZaRadid::Editando() const {
  const data::TDataSet* ds = zpFldCodEmpl_->DataSet();
  return ds && (ds->State() == data::dsEdit || ds->State() == data::dsInsert);
}

void TfrmZaRadid::EjecutarCaptura(kit::TZPField& boton) {
  auxiliary::TCaptura* captura = auxiliary::Captura();
  // The module makes the lookup window at load; a window used on its own makes its own.
  if (!captura) captura = new auxiliary::TCaptura(this);
  captura->EjecutarCaptura(boton);
}

void TfrmZaRadid::ZPFldCodEmplClick() {
  if (!Editando()) return;
  // A reference to the button's own list, so clearing it drops the statement of the previous
  // click. Rebuilding the text each time makes it follow a change of company.
  QStringList& sql = zpFldCodEmpl_->SQL();
  sql.clear();
  sql << QStringLiteral(
             "SELECT A.COD_EMPL, A.NRO_CONT, B.NOM_EMPL, B.APE_EMPL FROM NM_CONTR A, BI_EMPLE B "
             "WHERE A.COD_EMPR = B.COD_EMPR   AND A.COD_EMPL = B.COD_EMPL   AND A.COD_EMPR = ") +
             QString::number(session::EmpresaActual());
  EjecutarCaptura(*zpFldCodEmpl_);
}

void TfrmZaRadid::ZPFldCodConcClick() {
  if (!Editando()) return;
  // The list is limited to the session's company, the same one QryZaRadidCOD_CONCValidate checks
  // the chosen code against.
  QStringList& sql = zpFldCodConc_->SQL();
  sql.clear();
  sql << QStringLiteral("SELECT COD_CONC, NOM_CONC FROM NM_CONCE WHERE COD_EMPR = ") +
             QString::number(session::EmpresaActual());
  EjecutarCaptura(*zpFldCodConc_);
  // Whatever the user chose, the row's number follows its current values.
  dtm_.CalcularSecuencia();
}

void TfrmZaRadid::SpBImprimirClick() { ImprimirListado(this, dtm_, CdsGnEmpre()); }

void TfrmZaRadid::spbPreviewClick() {
  // Settles an edit in progress before the preview. For a changed row that means a post, with the
  // checks and the new sequence number of QryZaRadidBeforePost; if the post is refused, the
  // exception leaves here and no preview is shown.
  if (data::TDataSet* ds = dtm_.QryZaRadid(); ds && ds->Active()) ds->CheckBrowseMode();
  MostrarPreview(frxRptZaRadidDiseno(dtm_, CdsGnEmpre()));
}

// The result is text in both cases: the entries given by ListadoPdf joined with line breaks or,
// when a standard exception is caught, its message. Such a failure therefore reaches the caller as
// a returned text and not as an exception.
QString TfrmZaRadid::ImprimirListadoPdf(const QString& archivo) {
  try {
    return ListadoPdf(dtm_, CdsGnEmpre(), archivo).join(u'\n');
  } catch (const std::exception& e) {
    return rtl::MessageOf(e);
  }
}

}  // namespace deductions
