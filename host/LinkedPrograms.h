#pragma once
// Linked programs: a module asks the menu to open another program of the suite on some key
// values. The menu opens it in a new menu process of its own, with the same session, the
// keys as its filter condition and the password handed over through a pipe.

#include <QObject>
#include <QString>
#include <QStringList>

#include "host/HostOptions.h"

namespace host {

// The command line of the menu process that opens `modulo` with the session of `opciones`
// and `condicion` as its filter condition. The password is never part of it: the process
// reads it from its standard input.
QStringList ArgumentosVinculado(const THostOptions& opciones, const QString& modulo,
                                const QString& condicion);

class TProgramasVinculados : public QObject {
  Q_OBJECT

 public:
  // `programa`: the menu's own executable; `carpetaModulos`: where module libraries may be.
  TProgramasVinculados(const THostOptions& opciones, const QString& clave, const QString& programa,
                       const QString& carpetaModulos, QObject* parent = nullptr);
  // Ends the programs this menu opened.
  ~TProgramasVinculados() override;

  // Opens `programa` on the keys; false when it names no module beside the menu, the keys
  // cannot make a condition, or the process does not start.
  bool Abrir(const QString& programa, const QStringList& llaves, const QStringList& valores);

  // The module's launcher callback; `context` is a TProgramasVinculados.
  static int Lanzar(void* context, const char16_t* programa, const char16_t* etiqueta, int count,
                    const char16_t* const* llaves, const char16_t* const* valores);

 private:
  THostOptions opciones_;
  QString clave_;
  QString programa_;
  QString carpetaModulos_;
};

}  // namespace host
