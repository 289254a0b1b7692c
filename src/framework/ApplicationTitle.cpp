/*
 * Keeps one program-wide list of title loans, oldest first, and sets the application's title from
 * its last entry. Windows serve only as keys to compare and are never dereferenced. If A and then
 * B lend, returning A leaves B's title, and returning B restores the original.
 */
#include "src/framework/ApplicationTitle.h"

#include <QList>
#include <QPair>

#include "platform/kit/Application.h"

namespace framework {

namespace {

struct Prestamos {
  QString original;                              // the title before the first loan
  QList<QPair<const void*, QString>> ventanas;  // oldest first
};

Prestamos& Actuales() {
  static Prestamos prestamos;
  return prestamos;
}

qsizetype Posicion(const Prestamos& p, const void* ventana) {
  for (qsizetype i = 0; i < p.ventanas.size(); ++i)
    if (p.ventanas[i].first == ventana) return i;
  return -1;
}

}  // namespace

void PrestarTituloAplicacion(const void* ventana, const QString& titulo) {
  Prestamos& p = Actuales();
  kit::TApplication& aplicacion = kit::TApplication::Instance();
  // Checked before the removal below: when the sole lender lends again, its own title must not be
  // saved as the original.
  if (p.ventanas.isEmpty()) p.original = aplicacion.Title();
  if (const qsizetype i = Posicion(p, ventana); i >= 0) p.ventanas.removeAt(i);
  p.ventanas.append({ventana, titulo});
  aplicacion.SetTitle(titulo);
}

void DevolverTituloAplicacion(const void* ventana) {
  Prestamos& p = Actuales();
  const qsizetype i = Posicion(p, ventana);
  // Without this, a window that lent nothing could set the title to an `original` never saved.
  if (i < 0) return;
  p.ventanas.removeAt(i);
  kit::TApplication::Instance().SetTitle(p.ventanas.isEmpty() ? p.original
                                                              : p.ventanas.last().second);
}

}  // namespace framework
