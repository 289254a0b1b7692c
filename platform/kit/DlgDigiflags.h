#pragma once
// TDlgDigiflags: the process-flag dialog of the menu entry "Digi&Flags". It lists the
// program's process flags with their state in the current company (read from the server
// each time it opens and after every change) and lets the user mark a flag (one more mark,
// as a process writes it) or clear it (its marks are removed after a question, so the
// process step can run again); a context that only looks shows them without changing them.
// See ProcessFlags.h for what a flag and a mark are.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include "platform/data/SDCOMConnection.h"
#include "platform/kit/ProcessFlags.h"

class QPushButton;
class QTableWidget;

namespace kit {

class TDlgDigiflags : public QDialog {
  Q_OBJECT

 public:
  // `banderas`: the program's flag codes; `connection`: the window's connection;
  // `contexto`: whose flags (it may also be given later with SetContexto). The state is read
  // when a program is known, and again when the dialog is shown if it was not read yet.
  TDlgDigiflags(QWidget* owner, const QStringList& banderas, data::SDCOMConnection* connection,
                const TContextoBanderas& contexto = {});

  const TContextoBanderas& Contexto() const { return contexto_; }
  // Sets whose flags are shown and reads their state.
  void SetContexto(const TContextoBanderas& contexto);

  // Reads the flags' state again and shows it.
  void Refrescar();
  // The flags as last read, in list order.
  const QList<TEstadoBandera>& Banderas() const { return estados_; }
  // Whether the state was read from the server since the dialog was made.
  bool Leidas() const { return leidas_; }
  // Selects the flag `codigo` (letter case ignored); false when it is not listed.
  bool Seleccionar(const QString& codigo);
  // The selected flag's code ("" when none).
  QString Seleccionada() const;
  // Marks the selected flag.
  void Marcar();
  // Clears the selected flag after the user confirms.
  void Desmarcar();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  data::SDCOMConnection& Connection() const;
  void Show();
  void UpdateButtons();

  QStringList codigos_;
  QPointer<data::SDCOMConnection> connection_;
  TContextoBanderas contexto_;
  QList<TEstadoBandera> estados_;
  QTableWidget* grid_;
  QPushButton* btnMarcar_;
  QPushButton* btnDesmarcar_;
  bool leidas_ = false;
};

}  // namespace kit
