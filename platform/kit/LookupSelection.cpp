/*
 * Copies one row of a lookup query into the dataset being edited, line by line, and collects
 * messages instead of showing them. Each line goes through the same stages: find the source
 * column, take its value, check the destination, then write. A failure stops at that line and
 * leaves the earlier ones as already written.
 */
#include "platform/kit/LookupSelection.h"

#include <exception>

#include "platform/data/Field.h"
#include "platform/rtl/Exceptions.h"

namespace kit {

namespace {

// Raises the field's tag by 1000 for a scope; the tag comes back also on failure.
class RaisedTag {
 public:
  explicit RaisedTag(data::TField& field) : field_(field), tag_(field.Tag()) {
    field_.SetTag(tag_ + 1000);
  }
  // Puts back the saved tag instead of subtracting 1000, so a change made by a handler meanwhile
  // is undone.
  ~RaisedTag() { field_.SetTag(tag_); }
  RaisedTag(const RaisedTag&) = delete;
  RaisedTag& operator=(const RaisedTag&) = delete;

 private:
  data::TField& field_;
  int tag_;
};

}  // namespace

TResultadoSeleccion AplicarSeleccion(const data::TDataSet& consulta, const QStringList& variables,
                                     const QStringList& destino, data::TDataSet* editado,
                                     const QString& lookUpField, const QString& nombreBoton) {
  TResultadoSeleccion r;
  // Only records the failure; each caller must still leave the loop with break.
  const auto stop = [&r](const QString& text) {
    r.mensajes.append({text, false});
    r.completa = false;
  };
  const bool editing =
      editado && (editado->State() == data::dsEdit || editado->State() == data::dsInsert);
  for (int i = 0; i < variables.size(); ++i) {
    const QString line = QString::number(i + 1);
    const QString v = variables[i].trimmed().toUpper();
    if (v.isEmpty()) {
      stop(QStringLiteral("[Error en VARIABLES][Linea (") + line + QStringLiteral(") vacia ]"));
      break;
    }
    const data::TField* source = consulta.FindField(v);
    if (!source) {
      stop(QStringLiteral("[Error en VARIABLES][no existe variable <") + v +
           QStringLiteral("> en Query ]"));
      break;
    }
    try {
      // Taken before the destination is checked, so `valores` also holds the value of a line that
      // then stops there.
      r.valores.append(source->AsString());
      if (!editado) continue;
      // A `destino` shorter than `variables` counts as having blank lines at its end.
      const QString d = i < destino.size() ? destino[i].trimmed().toUpper() : QString();
      if (d.isEmpty()) {
        stop(QStringLiteral("[Error en DESTINO][Linea (") + line + QStringLiteral(") vacia ]"));
        break;
      }
      if (!editing) continue;
      const QString lookUp = lookUpField.trimmed();
      // An empty text, not nullopt, tells the caller that the dataset was editing but no column
      // was asked for.
      if (lookUp.isEmpty()) {
        r.valorLookUp = QString();
      } else if (const data::TField* extra = consulta.FindField(lookUp)) {
        r.valorLookUp = extra->AsString();
      } else {
        r.mensajes.append({QStringLiteral(" Error de parametrización de componente [") +
                               nombreBoton + QStringLiteral("] campo LookUpField [") + lookUpField +
                               QStringLiteral("] no encontrado en query de consulta "),
                           true});
      }
      data::TField* target = editado->FieldByName(d);
      // A tag of 5 reads 1005 while SetText runs, and is 5 again when this block ends, even by an
      // exception.
      RaisedTag raised(*target);
      target->SetText(source->Text());
    } catch (const std::exception& e) {
      stop(rtl::MessageOf(e));
      break;
    }
  }
  return r;
}

}  // namespace kit
