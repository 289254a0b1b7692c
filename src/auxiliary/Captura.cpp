/*
 * Runs a modal lookup: opens a statement in CdsTmp, lets the user find a row and copies it into an
 * edited record. EjecutarCaptura takes the lookup from a button and hands it to MostrarCaptura,
 * which resets the state of the last run, opens the statement without rows and shows the window.
 * Showing it calls FormShow, which runs the real query and fills the column chooser. Both searches
 * end in EdtBusquedaChange, which moves CdsTmp to the first match. Accepting stores the values
 * taken in FValores before the window closes, and MostrarCaptura hands them back after the modal
 * loop.
 */
#include "src/auxiliary/Captura.h"

#include <QEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QScreen>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <vector>

#include "platform/data/DataSource.h"
#include "platform/data/SClientDataSet.h"
#include "platform/kit/Application.h"
#include "platform/kit/Colors.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZNavegador.h"
#include "platform/kit/ZPField.h"
#include "platform/kit/ZSDBQbe.h"
#include "platform/kit/ZentiaDBgrid.h"
#include "platform/kit/ZsCmbCodigo.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatSettings.h"
#include "src/auxiliary/CapturaReglas.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/Help.h"
#include "src/session/SessionState.h"

namespace auxiliary {

namespace {

// The live windows, oldest first.
std::vector<TCaptura*>& Instancias() {
  // Holds plain pointers and owns no window: the constructor adds each one and the destructor must
  // take it out, or Captura() could return a dead window.
  static std::vector<TCaptura*> instancias;
  return instancias;
}

QLabel* Etiqueta(const QString& texto, QWidget* parent) {
  auto* etiqueta = new QLabel(texto, parent);
  // The object name is the caption without its spaces: "Busqueda por Valor" becomes
  // "BusquedaporValor".
  etiqueta->setObjectName(QString(texto).remove(u' '));
  return etiqueta;
}

}  // namespace

// With windows A and then B alive this answers B; once B is destroyed it answers A again.
TCaptura* Captura() { return Instancias().empty() ? nullptr : Instancias().back(); }

TCaptura::TCaptura(QWidget* AOwner) : QDialog(AOwner) {
  setObjectName(QStringLiteral("Captura"));
  // A dialog border: a title bar without its buttons, not resizable.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(721, 409);
  CrearComponentes();
  // Registered last, so Captura() cannot return a window whose components do not exist yet.
  Instancias().push_back(this);
}

TCaptura::~TCaptura() {
  auto& instancias = Instancias();
  // Removes by pointer wherever the window stands in the list, so windows may be destroyed in any
  // order.
  instancias.erase(std::remove(instancias.begin(), instancias.end(), this), instancias.end());
  // The views let go of the data source before it goes.
  dbGrid1_->SetDataSource(nullptr);
  navegador_->SetDataSource(nullptr);
  zsDbQbe1_->SetDataset(nullptr);
  datos1_->SetDataSet(nullptr);
}

void TCaptura::CrearComponentes() {
  cdsTmp_ = new data::SClientDataSet(this);
  cdsTmp_->setObjectName(QStringLiteral("CdsTmp"));
  cdsTmp_->SetProviderName(QStringLiteral("DtsPTemporal"));
  // These handlers end in ActualizarAceptar, which uses bitBtnAceptar_, created further down;
  // CdsTmp must therefore stay closed until this method has finished.
  cdsTmp_->AfterOpen = [this](data::TDataSet&) { CdsTmpAfterOpen(); };
  cdsTmp_->AfterClose = [this](data::TDataSet&) { ActualizarAceptar(); };
  datos1_ = new data::TDataSource(this);
  datos1_->setObjectName(QStringLiteral("Datos1"));
  datos1_->SetAutoEdit(false);
  datos1_->SetDataSet(cdsTmp_);
  datos1_->OnDataChange = [this](data::TDataSource&, data::TField*) { ActualizarAceptar(); };

  auto* columna = new QVBoxLayout(this);
  columna->setContentsMargins(8, 8, 8, 8);

  // The column chooser and the two searches.
  auto* busquedas = new QHBoxLayout;
  busquedas->addWidget(Etiqueta(QStringLiteral("Campo"), this));
  cmbCampos_ = new kit::TZsCmbCodigo(this);
  cmbCampos_->setObjectName(QStringLiteral("CmbCampos"));
  cmbCampos_->setMaxVisibleItems(15);
  cmbCampos_->setMinimumWidth(160);
  cmbCampos_->OnChange = [this] { CmbCamposChange(); };
  busquedas->addWidget(cmbCampos_);
  busquedas->addSpacing(8);
  busquedas->addWidget(Etiqueta(QStringLiteral("Busqueda Incremental"), this));
  edtBusqueda_ = new QLineEdit(this);
  edtBusqueda_->setObjectName(QStringLiteral("edtBusqueda"));
  // The filter lets eventFilter note the text before a key changes it, which textChanged, sent
  // after the change, could not do.
  edtBusqueda_->installEventFilter(this);
  kit::Bind(edtBusqueda_, &QLineEdit::textChanged, this, [this] { EdtBusquedaChange(); });
  busquedas->addWidget(edtBusqueda_, 1);
  busquedas->addSpacing(8);
  busquedas->addWidget(Etiqueta(QStringLiteral("Busqueda por Valor"), this));
  edtValor_ = new QLineEdit(this);
  edtValor_->setObjectName(QStringLiteral("edtValor"));
  busquedas->addWidget(edtValor_, 1);
  speedButton1_ = new QToolButton(this);
  speedButton1_->setObjectName(QStringLiteral("SpeedButton1"));
  speedButton1_->setIcon(kit::GlyphIcon(QStringLiteral("QBE")));
  speedButton1_->setToolTip(QStringLiteral("Busqueda por Valor"));
  kit::Bind(speedButton1_, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  busquedas->addWidget(speedButton1_);
  columna->addLayout(busquedas);

  // The rows: alternately white and info background, the current cell highlighted.
  dbGrid1_ = new kit::TZentiaDBgrid(this);
  dbGrid1_->setObjectName(QStringLiteral("DBGrid1"));
  dbGrid1_->SetDataSource(datos1_);
  dbGrid1_->SetReadOnly(true);
  dbGrid1_->SetColorFilaA(kit::clWhite);
  dbGrid1_->SetColorFilaB(kit::clInfoBk);
  dbGrid1_->SetColorFoco(kit::clHighlight);
  dbGrid1_->OnDblClick = [this] { DBGrid1DblClick(); };
  columna->addWidget(dbGrid1_, 1);

  auto* botones = new QHBoxLayout;
  navegador_ = new kit::TZNavegador(this);
  navegador_->setObjectName(QStringLiteral("Navegador"));
  navegador_->SetVisibleButtons({kit::nbFirst, kit::nbPrior, kit::nbNext, kit::nbLast});
  navegador_->SetDataSource(datos1_);
  botones->addWidget(navegador_);
  zsDbQbe1_ = new kit::TZSDBQbe(this);
  zsDbQbe1_->setObjectName(QStringLiteral("ZSDBQbe1"));
  zsDbQbe1_->setText(QStringLiteral("Query     "));
  zsDbQbe1_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  zsDbQbe1_->SetPermiteFiltro(false);
  zsDbQbe1_->SetRefrescar(true);
  zsDbQbe1_->SetSQLUpperCase(true);
  botones->addWidget(zsDbQbe1_);
  botones->addStretch(1);
  bitBtnAceptar_ = new QPushButton(QStringLiteral("Aceptar"), this);
  bitBtnAceptar_->setObjectName(QStringLiteral("BitBtnAceptar"));
  bitBtnAceptar_->setDefault(true);
  // Nothing is open yet, so there is no row to accept; ActualizarAceptar enables the button later.
  bitBtnAceptar_->setEnabled(false);
  // The row is copied before accept(), while CdsTmp is still open on it. If the copy throws,
  // accept() is not reached.
  kit::Bind(bitBtnAceptar_, &QPushButton::clicked, this, [this] {
    BitBtnAceptarClick();
    accept();
  });
  botones->addWidget(bitBtnAceptar_);
  bitBtnCancelar_ = new QPushButton(QStringLiteral("Cancelar"), this);
  bitBtnCancelar_->setObjectName(QStringLiteral("BitBtnCancelar"));
  // Push buttons in a QDialog are auto-default, so without this Enter would press this button
  // instead of "Aceptar" when it has the focus.
  bitBtnCancelar_->setAutoDefault(false);
  kit::Bind(bitBtnCancelar_, &QPushButton::clicked, this, [this] { reject(); });
  botones->addWidget(bitBtnCancelar_);
  bitBtnAyuda_ = new QPushButton(QStringLiteral("Ayuda"), this);
  bitBtnAyuda_->setObjectName(QStringLiteral("BitBtnAyuda"));
  bitBtnAyuda_->setAutoDefault(false);
  kit::Bind(bitBtnAyuda_, &QPushButton::clicked, this, [this] { BitBtnAyudaClick(); });
  botones->addWidget(bitBtnAyuda_);
  imgZentia_ = new QLabel(QStringLiteral("<b>Zentia</b>"), this);
  imgZentia_->setObjectName(QStringLiteral("ImgZentia"));
  imgZentia_->setToolTip(QStringLiteral("Acerca de Zentia"));
  imgZentia_->setCursor(Qt::PointingHandCursor);
  imgZentia_->setContentsMargins(8, 0, 4, 0);
  // A QLabel has no clicked signal, so eventFilter picks up the mouse release.
  imgZentia_->installEventFilter(this);
  botones->addWidget(imgZentia_);
  lblVersion_ = new QLabel(this);
  lblVersion_->setObjectName(QStringLiteral("LblVersion"));
  botones->addWidget(lblVersion_);
  columna->addLayout(botones);
}

bool TCaptura::EjecutarCaptura(kit::TZPField& boton) {
  FBoAbrir = boton.Tag() == 0;
  boton_ = &boton;
  // Forgets the button on every way out, exceptions included, so that a later direct call of
  // MostrarCaptura does not apply its row through an old button.
  const auto olvidar = qScopeGuard([this] { boton_ = nullptr; });
  // Starts from the button's present values: if the user cancels, MostrarCaptura leaves the list
  // alone and the same values are written back.
  QStringList valores = boton.Valores();
  const bool aceptado =
      MostrarCaptura(boton.Servidor(), boton.DataSet(), boton.SQL(), boton.Variables(),
                     boton.Destino(), valores, boton.Titulos(), boton.Titulo());
  boton.SetValores(valores);
  return aceptado;
}

bool TCaptura::MostrarCaptura(data::SDCOMConnection* servidor, data::TDataSet* dataset,
                              const QStringList& query, const QStringList& variables,
                              const QStringList& destino, QStringList& valores,
                              const QStringList& titulos, const QString& titulo) {
  // The window is reused, so everything the previous lookup left behind is replaced before the new
  // one starts.
  dobleClick_ = false;
  FVariables = variables;
  // Must be empty here: after the modal loop, a non-empty list is the sign that values were taken.
  FValores.clear();
  FDestino = destino;
  FDataSet = dataset;
  titulos_ = titulos;
  setWindowTitle(titulo);

  // Closes the query on every return and on an exception, after the result has been worked out.
  const auto cerrar = qScopeGuard([this] { cdsTmp_->Close(); });
  cdsTmp_->Close();
  cdsTmp_->SetRemoteServer(servidor);
  cdsTmp_->SetSQL(query);
  zsDbQbe1_->SetDataset(cdsTmp_);
  // The tag keeps whether the statement has its own WHERE, and is read back below to choose how a
  // condition is attached: 1 leads to " AND 1=0", 0 to " WHERE 1=0".
  zsDbQbe1_->SetTag(ConsultaTieneCondicion(query) ? 1 : 0);
  // This is a reference to the shared settings, not a copy: a blank short date format is replaced
  // there too, and EdtBusquedaChange later checks dates against the same settings.
  rtl::TFormatSettings& formato = rtl::FormatSettings();
  formato.ShortDateFormat = FormatoFechaCaptura(formato.ShortDateFormat);
  zsDbQbe1_->SetFormatoFecha(formato.ShortDateFormat);
  zsDbQbe1_->Inicializar(session::Sesion().gStTipoUsua == QLatin1String("A"));
  // The columns without rows, until the user asks for them.
  zsDbQbe1_->Kquery(CondicionVacia(zsDbQbe1_->Tag() != 0));
  dbGrid1_->setEnabled(true);
  // A double click counts as acceptance whatever result the modal loop returns.
  const bool aceptado = kit::ShowModal(*this) == kit::mrOk || dobleClick_;
  // The caller's list is replaced only when something was taken; otherwise it keeps what it held.
  if (!FValores.isEmpty()) valores = FValores;
  return aceptado;
}

void TCaptura::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Spontaneous show events come from the window system, for instance when a minimized window is
  // restored; running FormShow then would repeat the query and clear the searches.
  if (event->spontaneous()) return;
  // Centres the window by subtracting its own middle from the screen's. With a free area of 1920 x
  // 1040 at 0,0 the centre is 959,519; the 721 x 409 window has its middle at 360,204, so it moves
  // to 599,315.
  if (const QScreen* pantalla = screen() ? screen() : QGuiApplication::primaryScreen())
    move(pantalla->availableGeometry().center() - rect().center());
  kit::RunGuarded(this, [this] { FormShow(); });
}

void TCaptura::FormShow() {
  zsDbQbe1_->setAutoRaise(false);
  lblVersion_->setText(TextoVersion(rtl::Now()));
  if (zsDbQbe1_->Dataset()) {
    if (FBoAbrir)
      zsDbQbe1_->Kquery(QString());
    else
      zsDbQbe1_->Ejecutar();
  }
  // Comes after the query because the chooser shows the display labels that CdsTmpAfterOpen gives
  // the columns.
  LlenarCampos();
}

void TCaptura::CdsTmpAfterOpen() {
  if (!titulos_.isEmpty()) {
    // Three titles for four columns show the message and label nothing. When the check passes, the
    // counts are equal, because an empty list was ruled out above, so titulos_[i] stays in range
    // below.
    if (!TitulosValidos(int(titulos_.size()), cdsTmp_->FieldCount())) {
      kit::MessageBox(this, QString::fromUtf8(kErrorTitulos), kit::TApplication::Instance().Title(),
                      kit::MB_OK);
    } else {
      for (int i = 0; i < cdsTmp_->FieldCount(); ++i)
        cdsTmp_->Fields(i)->SetDisplayLabel(titulos_[i]);
    }
  }
  dbGrid1_->RefreshLayout();
  ActualizarAceptar();
}

void TCaptura::LlenarCampos() {
  cmbCampos_->Clear();
  // The captions are the grid's titles: the column titles when they label the columns, else
  // the column names.
  for (int i = 0; i < cdsTmp_->FieldCount(); ++i) {
    const data::TField* campo = cdsTmp_->Fields(i);
    // The label is what the user sees and the field name is the code; CampoElegido finds the
    // column by that code, so titles can be freely worded.
    cmbCampos_->Add(campo->DisplayLabel(), campo->FieldName());
  }
  if (cmbCampos_->Count() > 0) cmbCampos_->SetItemIndex(0);
  textoAnterior_.clear();
  // Clearing a filled edit fires textChanged, but EdtBusquedaChange returns on empty text, so no
  // search starts.
  edtBusqueda_->clear();
  edtValor_->clear();
}

void TCaptura::ActualizarAceptar() {
  // Active() is tested first, so IsEmpty() is asked only of an open dataset.
  bitBtnAceptar_->setEnabled(cdsTmp_->Active() && !cdsTmp_->IsEmpty());
}

data::TField* TCaptura::CampoElegido() const {
  if (!cdsTmp_->Active()) return nullptr;
  const QString codigo = cmbCampos_->CodigoActual();
  return codigo.isEmpty() ? nullptr : cdsTmp_->FindField(codigo);
}

bool TCaptura::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edtBusqueda_ && event->type() == QEvent::KeyPress) {
    // The filter runs before the edit handles the key, so this is still the old text. On an
    // integer column holding "12", typing "x" saves "12", the edit becomes "12x", the check
    // refuses it and "12" comes back.
    textoAnterior_ = edtBusqueda_->text();
  } else if (watched == imgZentia_ && event->type() == QEvent::MouseButtonRelease) {
    kit::RunGuarded(this, [this] { ImgZentiaClick(); });
    // The release ends here; key presses, in contrast, go on to the edit through the base class.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TCaptura::RestaurarBusqueda() {
  // setText fires textChanged at once, which calls EdtBusquedaChange again; the flag makes that
  // inner call return instead of searching for the restored text. It is reset when this method
  // ends.
  const QScopedValueRollback restaurando(restaurando_, true);
  edtBusqueda_->setText(textoAnterior_);
  edtValor_->clear();
}

void TCaptura::EdtBusquedaChange() {
  if (restaurando_) return;
  const QString texto = edtBusqueda_->text();
  if (texto.isEmpty()) return;
  data::TField* campo = CampoElegido();
  if (!campo) return;
  // The type is the column's: it is known also when the query has no rows, where a text
  // of the right type simply finds nothing.
  if (!BusquedaConvertible(texto, campo->DataType(), rtl::FormatSettings())) {
    RestaurarBusqueda();
    return;
  }
  // Scans from the first row at each change, so the earliest match wins. Rows count from 0 here
  // and record numbers from 1: with "Ana", "Luis", "Luisa", the text "lui" matches row 1 and
  // selects record 2. Without a match SetRecNo is not called.
  const int filas = cdsTmp_->RecordCount();
  for (int fila = 0; fila < filas; ++fila) {
    QString valor;
    cdsTmp_->WithRow(fila, [&] { valor = campo->AsString(); });
    if (CoincideBusqueda(valor, texto)) {
      cdsTmp_->SetRecNo(fila + 1);
      return;
    }
  }
}

void TCaptura::SpeedButton1Click() {
  // No key was pressed in the incremental edit, so its text is saved here; a value that does not
  // convert can then be undone by RestaurarBusqueda.
  textoAnterior_ = edtBusqueda_->text();
  const QString valor = edtValor_->text();
  // The value search works by putting its text into the incremental edit, whose textChanged does
  // the searching.
  if (valor == edtBusqueda_->text())
    EdtBusquedaChange();  // the same text changes nothing: search again
  else
    edtBusqueda_->setText(valor);
}

void TCaptura::CmbCamposChange() {
  // Text typed for one column may not convert to the type of the next, so both searches start
  // afresh.
  edtBusqueda_->clear();
  edtValor_->clear();
}

void TCaptura::DBGrid1DblClick() {
  // "Aceptar" is disabled without rows, but the grid still receives double clicks, so the same
  // condition is checked here.
  if (!cdsTmp_->Active() || cdsTmp_->IsEmpty()) return;
  BitBtnAceptarClick();
  dobleClick_ = true;
  accept();
}

void TCaptura::BitBtnAceptarClick() {
  // boton_ is set only for lookups started by EjecutarCaptura. A direct call of MostrarCaptura
  // uses the lists stored in the window instead, and shows the resulting messages itself.
  if (boton_) {
    FValores = boton_->AplicarSeleccion(*cdsTmp_).valores;
    return;
  }
  const kit::TResultadoSeleccion r =
      kit::AplicarSeleccion(*cdsTmp_, FVariables, FDestino, FDataSet, QString(), QString());
  for (const kit::TMensajeSeleccion& m : r.mensajes)
    kit::MessageBox(this, m.texto, kit::TApplication::Instance().Title(),
                    m.error ? kit::MB_OK | kit::MB_ICONERROR : kit::MB_OK);
  FValores = r.valores;
}

void TCaptura::BitBtnAyudaClick() {
  // The program's help document, read through a dataset of its own: CdsTmp holds the
  // lookup's rows.
  data::SClientDataSet temporal;
  temporal.setObjectName(QStringLiteral("CdsAyuda"));
  // Uses the connection of the running lookup, so help is read from the same server.
  temporal.SetRemoteServer(cdsTmp_->RemoteServer());
  temporal.SetProviderName(QStringLiteral("DtsPTemporal"));
  const framework::TAyudaAbierta ayuda =
      framework::AbrirAyuda(temporal, session::Sesion().gStCodProg);
  if (!ayuda.problema.isEmpty())
    kit::MessageBox(this, ayuda.problema, kit::TApplication::Instance().Title(),
                    kit::MB_OK | kit::MB_ICONWARNING);
}

void TCaptura::ImgZentiaClick() {
  // The application server's date and version are those the maintenance window of the
  // lookup's button logged in with; a lookup run without a button leaves them blank.
  const auto* forma =
      boton_ ? qobject_cast<const framework::TfrmFormaMaestro*>(boton_->window()) : nullptr;
  const session::TSesion& s = session::Sesion();
  // forma is also null when the button sits in a window of another class; the server's date and
  // version are then blank too.
  framework::MostrarAcercaDe(this, windowTitle(), s.gStCodProg, s.gStVersionHost, s.gStFechaHost,
                             forma ? forma->FechaServidorIngreso() : QString(),
                             forma ? forma->VersionServidor() : QString());
}

}  // namespace auxiliary
