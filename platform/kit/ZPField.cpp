/*
 * Connects a click on the lookup button to the owner's OnClick, and afterwards carries the
 * accepted row into the edited dataset through the shared selection routine, showing its messages
 * and keeping its results.
 */
#include "platform/kit/ZPField.h"

#include "platform/kit/Application.h"
#include "platform/kit/Glyphs.h"
#include "platform/kit/HandlerGuard.h"
#include "platform/kit/UserDialogs.h"

namespace kit {

TZPField::TZPField(QWidget* parent) : QToolButton(parent) {
  setIcon(GlyphIcon(QStringLiteral("ZPFIELD")));
  // Reachable with Tab beside its field; F2 or Alt+Down in the field opens it as well.
  setFocusPolicy(Qt::TabFocus);
  Bind(this, &QToolButton::clicked, this, [this] {
    if (OnClick) OnClick();
  });
}

TResultadoSeleccion TZPField::AplicarSeleccion(const data::TDataSet& consulta) {
  TResultadoSeleccion r =
      kit::AplicarSeleccion(consulta, variables_, destino_, DataSet(), lookUpField_, objectName());
  // An empty list leaves the values of an earlier lookup standing.
  if (!r.valores.isEmpty()) valores_ = r.valores;
  if (r.valorLookUp) valorLookUp_ = *r.valorLookUp;
  for (const TMensajeSeleccion& m : r.mensajes) {
    MessageBox(window(), m.texto, TApplication::Instance().Title(),
               m.error ? MB_OK | MB_ICONERROR : MB_OK);
  }
  return r;
}

}  // namespace kit
