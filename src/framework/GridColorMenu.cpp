/*
 * Builds a grid's context menu, applies its colour commands and column jumps to the grid, and
 * keeps the chosen colours in a settings file. The constructor makes the five fixed entries;
 * AgregarColumnas adds the column entries and has to run once the grid has its columns. The colour
 * commands change the grid at once and raise a flag, which GuardarAlCerrar reads at closing to
 * decide whether to ask about saving. The grid is held through a guarded pointer, so the commands
 * still run, without touching it, after it is destroyed.
 */
#include "src/framework/GridColorMenu.h"

#include <algorithm>

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QWidget>

#include "platform/kit/Application.h"
#include "platform/kit/Colors.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/rtl/SpanishOrder.h"
#include "platform/win/IniFile.h"
#include "platform/win/ZentiaPath.h"

namespace framework {

namespace {

// One flag for the whole module, shared by all the menu objects: a change made through one menu
// makes the next GuardarAlCerrar ask, whichever object it is called on.
bool coloresCambiados = false;

// A title as a menu caption: "&" is doubled so that Qt shows it instead of taking it as the
// entry's accelerator.
QString CaptionDeTitulo(const QString& titulo) {
  QString caption = titulo;
  return caption.replace(u'&', QStringLiteral("&&"));
}

// The title an entry stands for: its caption trimmed, without its first "&".
QString TituloDeCaption(QString caption) {
  // Undoes the doubling for a title with one "&": "R&D" is shown through the caption "R&&D", and
  // removing the first "&" gives "R&D" again.
  caption = caption.trimmed();
  const qsizetype amp = caption.indexOf(u'&');
  if (amp >= 0) caption.remove(amp, 1);
  return caption;
}

}  // namespace

bool ColoresGrillaCambiados() { return coloresCambiados; }
void SetColoresGrillaCambiados(bool cambiados) { coloresCambiados = cambiados; }

TGridColorMenu::TGridColorMenu(kit::TZentiaDBgrid* grid, QWidget* owner)
    : QObject(owner), grid_(grid), owner_(owner), menu_(new QMenu(owner)) {
  menu_->setObjectName(QStringLiteral("PpMGrilla"));
  colorFoco1_ = Entrada(QStringLiteral("Color Foco"), QStringLiteral("ColorFoco1"));
  desactivarColores1_ =
      Entrada(QStringLiteral("Desactivar Colores"), QStringLiteral("DesactivarColores1"));
  coloresDefault1_ = Entrada(QStringLiteral("Colores Default"), QStringLiteral("ColoresDefault1"));
  colorFilaA1_ = Entrada(QStringLiteral("Color Fila A"), QStringLiteral("ColorFilaA1"));
  colorFilaB1_ = Entrada(QStringLiteral("Color Fila B"), QStringLiteral("ColorFilaB1"));

  // The three colour entries share one handler; each connection captures its own entry, by which
  // CustomColor tells them apart.
  for (QAction* entrada : {colorFoco1_, colorFilaA1_, colorFilaB1_})
    kit::Bind(entrada, &QAction::triggered, this, [this, entrada] { CustomColor(entrada); });
  kit::Bind(desactivarColores1_, &QAction::triggered, this, [this] { DesactivarColores(); });
  kit::Bind(coloresDefault1_, &QAction::triggered, this, [this] { ColoresDefault(); });

  if (grid_) grid_->SetPopupMenu(menu_);
}

TGridColorMenu::~TGridColorMenu() {
  // The menu is detached only while it is still the grid's own, so a popup set later by other code
  // stays. The menu itself is not deleted here, since it belongs to the owner.
  if (grid_ && grid_->PopupMenu() == menu_) grid_->SetPopupMenu(nullptr);
}

QMenu* TGridColorMenu::PpMGrilla() const { return menu_; }

QAction* TGridColorMenu::Entrada(const QString& caption, const QString& name) {
  QAction* entrada = menu_->addAction(caption);
  entrada->setObjectName(name);
  return entrada;
}

QStringList TitulosMenuColumnas(const QStringList& titulos) {
  const QCollator orden = rtl::OrdenEspanol();
  QStringList ordenados = titulos;
  // A stable sort keeps titles that compare equal in column order, so the spelling kept among them
  // is that of the earlier column. The check for repeats ignores letter case but not accents:
  // "Codigo" and "Código" both stay.
  std::stable_sort(
      ordenados.begin(), ordenados.end(),
      [&orden](const QString& a, const QString& b) { return orden.compare(a, b) < 0; });
  QStringList unicos;
  for (const QString& titulo : ordenados)
    if (!unicos.contains(titulo, Qt::CaseInsensitive)) unicos.append(titulo);
  return unicos;
}

void TGridColorMenu::AgregarColumnas() {
  // Deleting an action also takes it out of the menu. The list and the separator are reset before
  // the grid test, so a call that stops there leaves no dangling pointers for the next one to
  // delete again.
  for (QAction* entrada : columnas_) delete entrada;
  columnas_.clear();
  delete separador_;
  separador_ = nullptr;
  if (!grid_) return;

  QStringList titulos;
  const kit::TDBGridColumns& columnas = grid_->Columns();
  for (int i = 0; i < columnas.Count(); ++i) titulos.append(columnas.Items(i)->Title().Caption());
  titulos = TitulosMenuColumnas(titulos);

  separador_ = menu_->addSeparator();
  for (const QString& titulo : titulos) {
    QAction* entrada = menu_->addAction(CaptionDeTitulo(titulo));
    kit::Bind(entrada, &QAction::triggered, this, [this, entrada] { SetupColumnaGrilla(entrada); });
    columnas_.append(entrada);
  }
}

void TGridColorMenu::SetupColumnaGrilla(QAction* entrada) {
  if (!grid_ || !entrada) return;
  const QString titulo = TituloDeCaption(entrada->text());
  const kit::TDBGridColumns& columnas = grid_->Columns();
  for (int i = 0; i < columnas.Count(); ++i) {
    // Letter case counts here, unlike in the removal of repeated titles; the entry carries the
    // spelling that was kept, so at least that column matches.
    if (columnas.Items(i)->Title().Caption().trimmed() == titulo) {
      grid_->SetSelectedIndex(i);
      return;
    }
  }
}

// The letter tells the grid which colour to set: F for the focus, A and B for the two row colours.
// The grid's present colour is what the dialog starts from. An entry that is none of the three
// does nothing.
void TGridColorMenu::CustomColor(QAction* entrada) {
  if (!grid_ || !entrada) return;
  QChar letra;
  kit::TColor actual = 0;
  if (entrada == colorFoco1_) {
    letra = u'F';
    actual = grid_->ColorFoco();
  } else if (entrada == colorFilaA1_) {
    letra = u'A';
    actual = grid_->ColorFilaA();
  } else if (entrada == colorFilaB1_) {
    letra = u'B';
    actual = grid_->ColorFilaB();
  } else {
    return;
  }
  const std::optional<QColor> elegido = kit::ChooseColor(owner_, kit::ColorToQColor(actual));
  // A cancelled dialog returns before the flag is raised, so it causes no save question at
  // closing.
  if (!elegido) return;
  grid_->EstablecerColores(0, letra, kit::QColorToColor(*elegido));
  SetColoresGrillaCambiados(true);
}

// Letter G goes with the commands for the whole grid, which pass no colour: 1 switches the colours
// off, and 0 in ColoresDefault brings the defaults back.
void TGridColorMenu::DesactivarColores() {
  if (grid_) grid_->EstablecerColores(1, u'G');
  SetColoresGrillaCambiados(true);
}

void TGridColorMenu::ColoresDefault() {
  if (grid_) grid_->EstablecerColores(0, u'G');
  SetColoresGrillaCambiados(true);
}

// The flag is lowered last, after either answer, so the question is not repeated for the same
// change. If the grid no longer exists, "yes" writes nothing and the flag is lowered all the same.
void TGridColorMenu::GuardarAlCerrar() {
  if (!ColoresGrillaCambiados()) return;
  const int respuesta = kit::MessageBox(
      owner_, QStringLiteral("Desea Guardar La Nueva Configuración de Colores de La Grilla"),
      kit::TApplication::Instance().Title(), kit::MB_YESNO | kit::MB_ICONQUESTION);
  if (respuesta == kit::IDYES && grid_) {
    win::TIniFile ini(QString::fromLatin1(kArchivoTextos));
    // The workstation's settings folder may not exist yet on a fresh installation.
    QDir().mkpath(QFileInfo(ini.FileName()).absolutePath());
    grid_->SaveColors(ini);  // a failed write leaves the change pending
  }
  SetColoresGrillaCambiados(false);
}

// Goes straight to the grid without raising the flag, so colours merely read at start-up cause no
// question at closing.
void TGridColorMenu::CargarColoresGuardados() {
  if (!grid_) return;
  const win::TIniFile ini(QString::fromLatin1(kArchivoTextos));
  grid_->LoadColors(ini);
}

}  // namespace framework
