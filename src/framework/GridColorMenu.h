#pragma once
// The grid's context menu "PpMGrilla": change or switch off the row and focus colours, and
// jump to a column by its title. Every colour command marks the colours as changed; when
// the window closes the user is offered to keep them in section GRILLA of the
// workstation's c:\Zentia\Version\textos.ini, which is read back at the next start.

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "platform/kit/ZentiaDBgrid.h"

class QAction;
class QWidget;

namespace framework {

// The module-level flag: the grid colours changed since start (or since the last save
// question).
bool ColoresGrillaCambiados();
void SetColoresGrillaCambiados(bool cambiados);

// The settings file the colours are kept in (Windows form, mapped when read or written).
inline constexpr const char* kArchivoTextos = "c:\\Zentia\\Version\\textos.ini";

// The column titles as the popup lists them: in Spanish alphabetical order, each title once
// whatever its letter case (the first spelling kept).
QStringList TitulosMenuColumnas(const QStringList& titulos);

class TGridColorMenu : public QObject {
  Q_OBJECT

 public:
  // Builds the grid's popup "PpMGrilla" with "Color Foco", "Desactivar Colores", "Colores
  // Default", "Color Fila A", "Color Fila B" (objectNames ColorFoco1, DesactivarColores1,
  // ColoresDefault1, ColorFilaA1, ColorFilaB1) and sets it as the grid's PopupMenu. The
  // menu belongs to `owner`, which also owns the colour and save dialogs.
  TGridColorMenu(kit::TZentiaDBgrid* grid, QWidget* owner);
  ~TGridColorMenu() override;

  QMenu* PpMGrilla() const;
  QAction* ColorFoco1() const { return colorFoco1_; }
  QAction* DesactivarColores1() const { return desactivarColores1_; }
  QAction* ColoresDefault1() const { return coloresDefault1_; }
  QAction* ColorFilaA1() const { return colorFilaA1_; }
  QAction* ColorFilaB1() const { return colorFilaB1_; }

  // Appends "-" and then one entry per grid column title, sorted, duplicates dropped
  // (window start-up, once the grid has its columns). Called again it rebuilds them.
  void AgregarColumnas();
  // The column entries appended by AgregarColumnas, in menu order.
  QList<QAction*> EntradasColumnas() const { return columnas_; }

  // Jumps to the first column (in column order) whose trimmed title equals the entry's
  // trimmed caption without its first "&"; no match changes nothing.
  void SetupColumnaGrilla(QAction* entrada);
  // The colour dialog "ColorGrilla" for the focus, A-row or B-row colour (told apart by the
  // entry); cancelling changes nothing.
  void CustomColor(QAction* entrada);
  void DesactivarColores();
  void ColoresDefault();

  // On close: when changed, asks "Desea Guardar La Nueva Configuración de Colores de La
  // Grilla" (yes/no question captioned with the application title); Yes writes the grid's
  // three colours to section GRILLA of textos.ini. The flag is cleared once answered
  // (and, on Yes, written); a write that fails raises rtl::EInOutError and keeps it.
  void GuardarAlCerrar();
  // Applies the colours kept in section GRILLA to the grid (start-up); keys missing or
  // naming no colour keep the grid's design colours. Does not mark the colours as changed.
  void CargarColoresGuardados();

 private:
  QAction* Entrada(const QString& caption, const QString& name);

  QPointer<kit::TZentiaDBgrid> grid_;
  QPointer<QWidget> owner_;
  QMenu* menu_;
  QAction* colorFoco1_;
  QAction* desactivarColores1_;
  QAction* coloresDefault1_;
  QAction* colorFilaA1_;
  QAction* colorFilaB1_;
  QAction* separador_ = nullptr;
  QList<QAction*> columnas_;
};

}  // namespace framework
