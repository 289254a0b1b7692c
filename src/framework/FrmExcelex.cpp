/*
 * Lets the user choose which fields of a dataset to export and then sends them to Excel or to an
 * Access database. PStGn_CamposExp and AccessExport both set the title and call Elegir, which
 * refills the two lists and shows the dialog modally; only if it is accepted does the exporter
 * receive the chosen fields and the dataset, and run. The arrow buttons and the double clicks all
 * end in Mover, which carries entries from one list to the other. The lists and exporters are
 * created once and reused, so each call has to set them up again.
 */
#include "src/framework/FrmExcelex.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/data/DataSet.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/ScExcelExport.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZAccessExport.h"
#include "platform/kit/ZsListCodigo.h"
#include "src/framework/ExcelExportSources.h"
#include "src/framework/ExportTarget.h"

namespace framework {

namespace {

QLabel* Panel(QWidget* parent, const QString& texto, const char* name) {
  auto* panel = new QLabel(texto, parent);
  panel->setObjectName(QString::fromLatin1(name));
  panel->setFrameShape(QFrame::Panel);
  panel->setFrameShadow(QFrame::Raised);
  panel->setAlignment(Qt::AlignCenter);
  QFont font = panel->font();
  font.setBold(true);
  panel->setFont(font);
  return panel;
}

QToolButton* Flecha(QWidget* parent, const char* name, const QString& texto, const QString& hint) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setText(texto);
  b->setToolTip(hint);
  b->setFixedSize(32, 26);
  return b;
}

}  // namespace

TFrmExcelex::TFrmExcelex(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("FrmExcelex"));
  // With CustomizeWindowHint only the hints listed apply, so the title bar has no close box and
  // the dialog is left through its buttons or the keyboard.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(432, 348);

  auto* raiz = new QVBoxLayout(this);
  raiz->addWidget(Panel(this, QStringLiteral("Exportar"), "Panel1"));
  raiz->addWidget(Panel(this, QStringLiteral("Selección de Datos"), "Panel2"));

  auto* listas = new QGridLayout;
  auto* disponibles = new QLabel(QStringLiteral("Datos Disponibles"), this);
  disponibles->setObjectName(QStringLiteral("Label1"));
  auto* seleccionados = new QLabel(QStringLiteral("Datos Seleccionados"), this);
  seleccionados->setObjectName(QStringLiteral("Label2"));
  lstCdgDatos_ = new kit::TZsListCodigo(this);
  lstCdgDatos_->setObjectName(QStringLiteral("LstCdgDatos"));
  lstCdgDatos_->SetMultiSelect(true);
  lstCdgSeleccion_ = new kit::TZsListCodigo(this);
  lstCdgSeleccion_->setObjectName(QStringLiteral("LstCdgSeleccion"));
  lstCdgSeleccion_->SetMultiSelect(true);
  // A double click does the same as the ">" button: with multiple selection on, it moves all the
  // selected rows. OnDblClick is a plain callback, not a Qt signal, so the call is wrapped in
  // RunGuarded here.
  lstCdgDatos_->OnDblClick = [this] { kit::RunGuarded(this, [this] { SpdBttnAsociaUnoClick(); }); };
  lstCdgSeleccion_->OnDblClick = [this] {
    kit::RunGuarded(this, [this] { SpdBttnDisponerUnoClick(); });
  };

  auto* flechas = new QVBoxLayout;
  flechas->addStretch();
  const struct {
    const char* name;
    const char* texto;
    const char* hint;
    void (TFrmExcelex::*accion)();
  } botones[] = {
      {"SpdBttnAsociaUno", ">", "Seleccionar", &TFrmExcelex::SpdBttnAsociaUnoClick},
      {"SpdBttnAsociaTodo", ">>", "Seleccionar todos", &TFrmExcelex::SpdBttnAsociaTodoClick},
      {"SpdBttnDisponerUno", "<", "Quitar", &TFrmExcelex::SpdBttnDisponerUnoClick},
      {"SpdBttnDisponerTodo", "<<", "Quitar todos", &TFrmExcelex::SpdBttnDisponerTodoClick},
  };
  for (const auto& b : botones) {
    QToolButton* boton =
        Flecha(this, b.name, QString::fromLatin1(b.texto), QString::fromLatin1(b.hint));
    // The member pointer is copied into the handler because botones is a local array that is gone
    // once the constructor returns.
    kit::Bind(boton, &QToolButton::clicked, this, [this, accion = b.accion] { (this->*accion)(); });
    flechas->addWidget(boton);
  }
  flechas->addStretch();
  listas->addWidget(disponibles, 0, 0);
  listas->addWidget(seleccionados, 0, 2);
  listas->addWidget(lstCdgDatos_, 1, 0);
  listas->addLayout(flechas, 1, 1);
  listas->addWidget(lstCdgSeleccion_, 1, 2);
  raiz->addLayout(listas, 1);

  auto* fila = new QHBoxLayout;
  fila->addStretch();
  auto* aceptar = new QPushButton(QStringLiteral("&Aceptar"), this);
  aceptar->setObjectName(QStringLiteral("BitBtn1"));
  // As the default button it also answers the Enter key.
  aceptar->setDefault(true);
  connect(aceptar, &QPushButton::clicked, this, &QDialog::accept);
  auto* cerrar = new QPushButton(QStringLiteral("&Cerrar"), this);
  cerrar->setObjectName(QStringLiteral("BitBtn2"));
  connect(cerrar, &QPushButton::clicked, this, &QDialog::reject);
  fila->addWidget(aceptar);
  fila->addWidget(cerrar);
  raiz->addLayout(fila);

  scExcelExport1_ = new kit::TscExcelExport(this);
  scExcelExport1_->setObjectName(QStringLiteral("scExcelExport1"));
  scExcelExport1_->SetShowExcelAfterExport(true);
  scExcelExport1_->SetShowProgress(true);
  zAccessExport1_ = new kit::TZAccessExport(this);
  zAccessExport1_->setObjectName(QStringLiteral("ZAccessExport1"));
  zAccessExport1_->SetShowProgress(true);
  zAccessExport1_->DialogOptions() = OpcionesGuardarExportacion(TTipoExportacion::BaseDatos);
}

// The codes are the dataset's field names, since Elegir stores each field's label as the visible
// text and its name as the code.
QStringList TFrmExcelex::Seleccion() const { return lstCdgSeleccion_->Codigos(); }

// Rows are noted first, then added to the target in their original order, and finally deleted from
// the highest index down. With rows 1 and 3 selected out of five, row 3 goes before row 1;
// deleting row 1 first would shift the others up, and Delete(3) would then remove what had been
// row 4.
void TFrmExcelex::Mover(kit::TZsListCodigo& desde, kit::TZsListCodigo& hacia, bool todos) {
  QList<int> movidos;
  for (int i = 0; i < desde.Count(); ++i)
    if (todos || desde.Selected(i)) movidos.append(i);
  for (int i : movidos) hacia.Add(desde.Get(i), desde.Codigo(i));
  for (auto it = movidos.crbegin(); it != movidos.crend(); ++it) desde.Delete(*it);
}

void TFrmExcelex::SpdBttnAsociaUnoClick() { Mover(*lstCdgDatos_, *lstCdgSeleccion_, false); }
void TFrmExcelex::SpdBttnAsociaTodoClick() { Mover(*lstCdgDatos_, *lstCdgSeleccion_, true); }
void TFrmExcelex::SpdBttnDisponerUnoClick() { Mover(*lstCdgSeleccion_, *lstCdgDatos_, false); }
void TFrmExcelex::SpdBttnDisponerTodoClick() { Mover(*lstCdgSeleccion_, *lstCdgDatos_, true); }

// Both lists are emptied first because the dialog may still hold the fields of an earlier export.
// CamposOfrecidos decides what is offered from the user type and soloDatos, and all of it starts
// as available, with nothing selected. Returns false when the user closes without accepting.
bool TFrmExcelex::Elegir(data::TDataSet& dataset, const QString& tipoUsuario, bool soloDatos) {
  fUsuario_ = tipoUsuario;
  lstCdgDatos_->Clear();
  lstCdgSeleccion_->Clear();
  for (const TCampoOfrecido& c : CamposOfrecidos(dataset, tipoUsuario, soloDatos))
    lstCdgDatos_->Add(c.etiqueta, c.nombre);
  return kit::ShowModal(*this) == kit::mrOk;
}

// True means that the dialog was accepted and the export call returned; ExportDataSet's own
// outcome is not passed on. The exporter keeps the dataset it was given until the next call
// replaces it.
bool TFrmExcelex::PStGn_CamposExp(data::TDataSet& dataset, const QString& tipoUsuario) {
  setWindowTitle(QStringLiteral("Zentia HCM - Exportar Excel"));
  if (!Elegir(dataset, tipoUsuario, false)) return false;
  scExcelExport1_->SetFieldNames(Seleccion());
  scExcelExport1_->SetDataSet(&dataset);
  scExcelExport1_->ExportDataSet();
  return true;
}

// Unlike the Excel export, it asks for fields with soloDatos set and returns the exporter's
// result, so false can mean either that the user cancelled or that the exporter reported false.
bool TFrmExcelex::AccessExport(data::TDataSet& dataset, const QString& tipoUsuario) {
  setWindowTitle(QStringLiteral("Zentia HCM - Exportar MS Access"));
  if (!Elegir(dataset, tipoUsuario, true)) return false;
  zAccessExport1_->SetFieldNames(Seleccion());
  zAccessExport1_->SetDataSet(&dataset);
  return zAccessExport1_->ExportarDataSet();
}

}  // namespace framework
