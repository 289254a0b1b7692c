#pragma once
// The hand-over of a lookup: the chosen row of the lookup query is copied into the edited
// dataset, column by column as a lookup field button describes it (its Variables paired by
// position with its Destino). Plain logic: the lookup window shows the messages it returns.

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include "platform/data/DataSet.h"

namespace kit {

// One message the lookup window shows, in order.
struct TMensajeSeleccion {
  QString texto;
  bool error = false;  // shown as an error dialog (error icon, OK button)
  bool operator==(const TMensajeSeleccion&) const = default;
};

// What a hand-over did.
struct TResultadoSeleccion {
  // The values taken from the chosen row, as text, in Variables order (up to the line that
  // stopped the copy).
  QStringList valores;
  // The LookUpField value handed back; nothing when the edited dataset was not editing.
  std::optional<QString> valorLookUp;
  // The messages to show, in order; a parameter error is the last and ends the copy.
  QList<TMensajeSeleccion> mensajes;
  // Whether every line was handled without a parameter error.
  bool completa = true;
};

// Copies the current row of `consulta` as described by `variables` (query columns, one per
// line) and `destino` (fields of `editado`, paired by position). Every variable is taken as
// text; when `editado` is given and is editing or inserting, its destination field gets the
// column's text with the field's tag raised by 1000 while it is set (handlers of the edited
// dataset tell a looked-up value by it), and `lookUpField` (a further query column, may be
// empty) is handed back. An empty line, an unknown column or a failing assignment ends the
// copy with a message; a `lookUpField` the query lacks gives an error message naming the
// button `nombreBoton` and the copy goes on. A dataset that is neither editing nor inserting
// receives nothing; the values are still taken.
TResultadoSeleccion AplicarSeleccion(const data::TDataSet& consulta, const QStringList& variables,
                                     const QStringList& destino, data::TDataSet* editado,
                                     const QString& lookUpField, const QString& nombreBoton);

}  // namespace kit
