// The maintenance window's main menu: the designed menus, the items made at creation
// ("&Parámetros") and those made once the user is known (export and tools entries, which
// follow the rights of the toolbar buttons they stand for).

#include <QAction>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QToolButton>

#include "platform/kit/Application.h"
#include "platform/kit/DlgDigiflags.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"
#include "platform/kit/ZDatasetLog.h"
#include "platform/kit/ZListComponents.h"
#include "platform/kit/ZLngDefi.h"
#include "platform/kit/ZNotas.h"
#include "platform/kit/ZSDBQbe.h"
#include "src/framework/FormaMaestro.h"
#include "src/framework/Help.h"
#include "src/session/SessionState.h"

namespace framework {

namespace {

// The same name goes on the menu and on its menuAction, which are two separate objects, so a
// lookup by name succeeds whether it asks for the QMenu or for the QAction.
QMenu* Menu(QMenuBar* bar, const QString& title, const char* name) {
  QMenu* menu = bar->addMenu(title);
  menu->setObjectName(QString::fromLatin1(name));
  menu->menuAction()->setObjectName(QString::fromLatin1(name));
  return menu;
}

QMenu* Submenu(QMenu* parent, const QString& title, const QString& name) {
  QMenu* menu = parent->addMenu(title);
  menu->setObjectName(name);
  menu->menuAction()->setObjectName(name);
  return menu;
}

// An action whose glyph is not available keeps the icon it had, so a missing glyph never blanks an
// entry.
void Glifo(QAction* action, const char* glyph) {
  if (kit::HasGlyph(QString::fromLatin1(glyph)))
    action->setIcon(kit::GlyphIcon(QString::fromLatin1(glyph)));
}

// A button that cannot be found counts as disabled, so an entry tied to a missing or renamed
// button comes out disabled instead of failing.
bool Habilitado(QWidget* owner, const char* button) {
  auto* b = owner->findChild<QToolButton*>(QString::fromLatin1(button));
  return b && b->isEnabled();
}

}  // namespace

// The menu is the parent of the new action and deletes it with itself. The object name matters
// beyond this call: MenusEnEjecucion finds "zzz1" again by it.
QAction* TfrmFormaMaestro::Item(QMenu* menu, const QString& caption, const QString& name) {
  auto* action = menu->addAction(caption);
  action->setObjectName(name);
  return action;
}

// Builds the menus that do not depend on the user. It has to run before the rest of
// GnNormaFormCreate, which places a menu relative to mnuAyuda_, and before MenusEnEjecucion, which
// looks for these items by caption and by name.
void TfrmFormaMaestro::CrearMenuPrincipal() {
  mnuEdicion_ = Menu(mainMenu_, QStringLiteral("&Edición"), "Edicion1");
  auto* copiar = Item(mnuEdicion_, QStringLiteral("Copiar Registro"), QStringLiteral("spCopiar"));
  kit::Bind(copiar, &QAction::triggered, this, [this] { SpeedButton2Click(); });
  auto* pegar = Item(mnuEdicion_, QStringLiteral("Pegar Registro"), QStringLiteral("SpbPegar"));
  kit::Bind(pegar, &QAction::triggered, this, [this] { SpeedButton4Click(); });
  auto* cortar = Item(mnuEdicion_, QStringLiteral("Cortar Registro"), QStringLiteral("Cortar1"));
  kit::Bind(cortar, &QAction::triggered, this, [this] {
    // Cut: the record is copied, then deleted as the navigator deletes it (rights and
    // confirmation included).
    SpeedButton2Click();
    // The copy only needs an open dataset, but the deletion also needs a row, so cutting in an
    // empty window deletes nothing. If the copy throws, control leaves the handler before this
    // line and the record stays.
    if (auto* ds = MainDataSet(); ds && ds->Active() && !ds->IsEmpty()) ds->Delete();
  });
  mnuEdicion_->addSeparator();
  auto* qbe = Item(mnuEdicion_, QStringLiteral("QBE"), QStringLiteral("QBE1"));
  kit::Bind(qbe, &QAction::triggered, this, [this] {
    // The menu entry itself stays enabled, so the button's state is checked at the moment of the
    // click; whatever disables the button also silences the entry.
    if (dbQbe1_->isEnabled()) dbQbe1_->Click();
  });
  auto* tabla = Item(mnuEdicion_, QStringLiteral("Tabla"), QStringLiteral("Tabla1"));
  kit::Bind(tabla, &QAction::triggered, this, [this] { SpeedButton1Click(); });
  mnuEdicion_->addSeparator();
  for (const auto& [caption, name] :
       {std::pair{"Presentacion Preliminar", "PresentacionPreliminar1"},
        std::pair{"Preparar Página ...", "PrepararPagina1"},
        std::pair{"Imprimir ...", "Imprimir1"}}) {
    auto* a = Item(mnuEdicion_, QString::fromUtf8(caption), QString::fromLatin1(name));
    // QLatin1String keeps only a pointer to the characters. The names are string literals that
    // live as long as the program, so the copy captured by the handler is still valid when the
    // user clicks.
    const QLatin1String item(name);
    kit::Bind(a, &QAction::triggered, this, [this, item] {
      // One handler body serves the three entries and tells them apart by name. "PrepararPagina1"
      // matches neither test and reaches FuncionNoDisponible, as would a new entry added to the
      // list without a branch of its own.
      if (item == QLatin1String("Imprimir1"))
        SpBImprimirClick();
      else if (item == QLatin1String("PresentacionPreliminar1"))
        spbPreviewClick();
      else
        FuncionNoDisponible();
    });
  }
  mnuEdicion_->addSeparator();
  // Group delete and update, each with its two logs; shown by the group rights.
  mnuBorradoGrupo_ =
      Submenu(mnuEdicion_, QStringLiteral("Borrado en Grupo"), QStringLiteral("MnuBorradoGrupo"));
  mnuActualizacionGrupo_ = Submenu(mnuEdicion_, QStringLiteral("Actualizacion en Grupo"),
                                   QStringLiteral("MnuActualizacionGrupo"));
  // Both submenus use the same captions and suffixes, and the submenu's own name keeps the items
  // apart: "MnuBorradoGrupo" plus "LogRegistro" gives "MnuBorradoGrupoLogRegistro", while the
  // other submenu gives "MnuActualizacionGrupoLogRegistro".
  const struct {
    QMenu* grupo;
    const char* caption;
    const char* sufijo;
    void (TfrmFormaMaestro::*handler)();
  } logs[] = {
      {mnuBorradoGrupo_, "Log Registro", "LogRegistro", &TfrmFormaMaestro::LogRegistro1Click},
      {mnuBorradoGrupo_, "Log General", "LogGeneral", &TfrmFormaMaestro::LogGeneral1Click},
      {mnuActualizacionGrupo_, "Log Registro", "LogRegistro", &TfrmFormaMaestro::LogRegistro2Click},
      {mnuActualizacionGrupo_, "Log General", "LogGeneral", &TfrmFormaMaestro::LogGeneral2Click}};
  for (const auto& l : logs) {
    auto* a = Item(l.grupo, QString::fromLatin1(l.caption),
                   l.grupo->objectName() + QString::fromLatin1(l.sufijo));
    // The member pointer is copied into h because logs is a local array that no longer exists when
    // the item is clicked.
    kit::Bind(a, &QAction::triggered, this, [this, h = l.handler] { (this->*h)(); });
  }

  // The export and tools menus are created empty here to fix their place in the bar;
  // MenusEnEjecucion fills them later.
  mnuExportar_ = Menu(mainMenu_, QStringLiteral("E&xportar"), "Exportar1");
  mnuHerramientas_ = Menu(mainMenu_, QStringLiteral("&Herramientas"), "Herramientas1");
  mnuAyuda_ = Menu(mainMenu_, QStringLiteral("&?"), "Ayuda2");
  auto* ayuda = Item(mnuAyuda_, QStringLiteral("Ayuda"), QStringLiteral("Ayuda1"));
  ayuda->setShortcut(QKeySequence(Qt::Key_F1));
  kit::Bind(ayuda, &QAction::triggered, this, [this] { Ayuda1Click(); });
  auto* separador = mnuAyuda_->addSeparator();
  // The separator is named so that MenusEnEjecucion can find it and hide it together with "zzz1".
  separador->setObjectName(QStringLiteral("N3"));
  auto* calc = Item(mnuAyuda_, QStringLiteral("Calculadora"), QStringLiteral("zzz1"));
  kit::Bind(calc, &QAction::triggered, this, [this] { zzz1Click(); });
  auto* acerca =
      Item(mnuAyuda_, QStringLiteral("Acerca de Zentia"), QStringLiteral("AcercadeZentia1"));
  kit::Bind(acerca, &QAction::triggered, this, [this] { ImgZentiaClick(); });

  // The database information, filled at start-up.
  auto* infoBde = mainMenu_->addAction(QString());
  infoBde->setObjectName(QStringLiteral("InfoBde"));
  // Disabled, the entry shows its text in the bar but cannot be triggered.
  infoBde->setEnabled(false);
}

// The menu bar comes first because "&Parámetros" is inserted relative to mnuAyuda_, and the
// component list must exist before the loop at the end adds the new objects to it.
void TfrmFormaMaestro::GnNormaFormCreate() {
  CrearMenuPrincipal();
  rntmComps_ = new kit::TZListComponents(this);
  rntmComps_->setObjectName(QStringLiteral("gRntmComps"));
  // This pointer is shared outside the window: creating another window of this kind redirects it
  // to that window's list.
  kit::gRntmComps = rntmComps_;

  // "&Parámetros", just before the "?" menu.
  auto* parametros = new QMenu(QStringLiteral("&Parámetros"), mainMenu_);
  parametros->setObjectName(QStringLiteral("MnuParametros"));
  parametros->menuAction()->setObjectName(QStringLiteral("MnuParametros"));
  // insertMenu does not take ownership, so the menu gets mainMenu_ as its parent when constructed.
  // The bar then reads Edición, Exportar, Herramientas, Parámetros, ?, and the database
  // information.
  mainMenu_->insertMenu(mnuAyuda_->menuAction(), parametros);
  auto* digiflags = Item(parametros, QStringLiteral("Digi&Flags"), QStringLiteral("MnuIGnDigif"));
  kit::Bind(digiflags, &QAction::triggered, this, [this] { MnuIGnDigifClick(); });
  auto* depend = Item(parametros, QStringLiteral("Librerías Vinculadas"),
                      QStringLiteral("MnuParametrosDependInfo"));
  kit::Bind(depend, &QAction::triggered, this, [this, depend] { verDlgDependInfo(depend); });

  LngDefi();  // "ZLngDefiZentia"
  gDtsLogsDeta_ = new kit::TZDatasetLogList(this, QString());
  gDtsLogsDeta_->setObjectName(QStringLiteral("gDtsLogsDeta"));
  // The element type is spelled out because the objects have different pointer types, from which
  // the compiler could not deduce a common one.
  for (QObject* o :
       std::initializer_list<QObject*>{parametros, digiflags, depend, LngDefi(), gDtsLogsDeta_})
    rntmComps_->Add(o);
}

// Without flags no dialog opens. The company, program and user are read from the session on each
// click, so the dialog works with the values current at that moment.
void TfrmFormaMaestro::MnuIGnDigifClick() {
  if (banderas_.isEmpty()) return;
  const session::TSesion& s = session::Sesion();
  kit::TContextoBanderas contexto{session::EmpresaActual(), s.gStCodProg, s.gStCodUsua,
                                  derechos_.auditor};
  kit::TDlgDigiflags dialogo(this, banderas_, dcomCnction_, contexto);
  dialogo.setObjectName(QStringLiteral("DlgDigiflags"));
  kit::ShowModal(dialogo);
}

// Run this after CrearMenuPrincipal and once the toolbar buttons have their final state: the
// submenus copy that state here and do not follow later changes.
void TfrmFormaMaestro::MenusEnEjecucion() {
  const struct {
    const char* caption;
    const char* glyph;
  } bitmaps[] = {{"Copiar Registro", "copiar"},
                 {"Pegar Registro", "pegar"},
                 {"Cortar Registro", "cortar"},
                 {"QBE", "tinyqbe"},
                 {"Tabla", "lista"},
                 {"Presentacion Preliminar", "presentacion"},
                 {"Preparar Página ...", "confprint"},
                 {"Imprimir ...", "printer"},
                 {"Ayuda", "ayuda"}};
  // The search goes down through every menu and submenu of the bar and matches by full caption, so
  // a caption changed in CrearMenuPrincipal must be changed in this table too or its icon silently
  // disappears. The tools entries are created further down and get their glyphs directly.
  for (QAction* a : mainMenu_->findChildren<QAction*>()) {
    for (const auto& b : bitmaps)
      if (a->text() == QString::fromUtf8(b.caption)) Glifo(a, b.glyph);
  }

  MenuExportar(mnuExportar_);

  // The tools menu, positions 0 to 7.
  mnuHerramientas_->clear();
  auto* correo = Item(mnuHerramientas_, QStringLiteral("&Correo"), QStringLiteral("MnuCorreo"));
  Glifo(correo, "correo");
  kit::Bind(correo, &QAction::triggered, this, [this] { FuncionNoDisponible(); });
  mnuHerramientas_->addSeparator();
  // The last column names the toolbar button that decides whether the submenu is enabled;
  // "MnuWord", for instance, follows "SpBAyuda".
  const struct {
    const char* caption;
    const char* name;
    const char* glyph;
    const char* button;
  } documentos[] = {{"&Reportes", "MnuReportes", "reportes", "SpdBttnReportes"},
                    {"&Graficas", "MnuGraficas", "graficas", "SpdBttnGraph"},
                    {"Combinación con &Word", "MnuWord", "word", "SpBAyuda"}};
  for (const auto& d : documentos) {
    QMenu* sub =
        Submenu(mnuHerramientas_, QString::fromUtf8(d.caption), QString::fromLatin1(d.name));
    Glifo(sub->menuAction(), d.glyph);
    // Disabling the submenu's own action keeps it from opening, so the three items inside need no
    // state of their own.
    sub->menuAction()->setEnabled(Habilitado(this, d.button));
    for (const auto& [caption, sufijo] :
         {std::pair{"&Insertar", "Insertar"}, std::pair{"&Eliminar", "Eliminar"},
          std::pair{"E&ditar", "Editar"}}) {
      // The item's name joins both parts: "MnuReportes" and "Insertar" give "MnuReportesInsertar".
      auto* a = Item(sub, QString::fromLatin1(caption),
                     QString::fromLatin1(d.name) + QString::fromLatin1(sufijo));
      kit::Bind(a, &QAction::triggered, this, [this] { FuncionNoDisponible(); });
    }
  }
  mnuHerramientas_->addSeparator();
  auto* suma =
      Item(mnuHerramientas_, QStringLiteral("&Sumatoria Columna"), QStringLiteral("MnuSumatoria"));
  Glifo(suma, "sumatoria");
  kit::Bind(suma, &QAction::triggered, this, [this] { MnuSumatoriaClick(); });
  // This item shares zzz1Click with the help menu's calculator. That older one is hidden below,
  // not deleted, so it can still be found by name.
  auto* calculadora =
      Item(mnuHerramientas_, QStringLiteral("Calculadora"), QStringLiteral("MnuCalculadora"));
  Glifo(calculadora, "calculadora");
  kit::Bind(calculadora, &QAction::triggered, this, [this] { zzz1Click(); });

  // The calculator now lives in the tools menu.
  for (const char* name : {"N3", "zzz1"})
    if (auto* a =
            mnuAyuda_->findChild<QAction*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
      a->setVisible(false);
}

// An empty problema means that there is nothing to report; otherwise its text is shown to the user
// as the warning.
void TfrmFormaMaestro::Ayuda1Click() {
  const TAyudaAbierta ayuda = AbrirAyuda(*cdsTemporal_, session::Sesion().gStCodProg);
  if (!ayuda.problema.isEmpty())
    kit::MessageBox(this, ayuda.problema, kit::TApplication::Instance().Title(),
                    kit::MB_OK | kit::MB_ICONWARNING);
}

void TfrmFormaMaestro::zzz1Click() {
  if (!AbrirCalculadora()) {
    kit::MessageBox(this, QStringLiteral("No fue posible iniciar la calculadora."),
                    kit::TApplication::Instance().Title(), kit::MB_OK | kit::MB_ICONWARNING);
  }
}

void TfrmFormaMaestro::ImgZentiaClick() {
  const session::TSesion& s = session::Sesion();
  MostrarAcercaDe(this, notasZentia_->TituloForma(), s.gStCodProg, s.gStVersionHost, s.gStFechaHost,
                  gStSvrDate, gStSvrVersion);
}

}  // namespace framework
