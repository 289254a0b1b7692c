#include "src/framework/RecordCopy.h"

#include <new>

#include "platform/data/Field.h"

namespace framework {

namespace {

// Sets `field` to `value`; a field that refuses it (read-only, calculated, a value of the
// wrong type, a validation) keeps what it had.
void AsignarSiAcepta(data::TField& field, const QVariant& value) {
  try {
    field.SetValue(value);
  } catch (const std::bad_alloc&) {
    throw;
  } catch (const std::exception&) {
  }
}

}  // namespace

void CopiarRegistro(data::TDataSet& dataset, QVariantList& buffer) {
  const int count = dataset.FieldCount();
  QVariantList valores;
  valores.reserve(count);
  for (int i = 0; i < count; ++i) valores.append(dataset.Fields(i)->Value());
  buffer = std::move(valores);
}

void PegarRegistro(data::TDataSet& dataset, const QVariantList& buffer, const QString& codUsua,
                   const std::function<rtl::TDateTime()>& fechaServidor) {
  if (dataset.State() == data::dsEdit || dataset.State() == data::dsInsert) dataset.Cancel();
  dataset.Insert();
  for (int i = 0; i < dataset.FieldCount(); ++i) {
    data::TField& field = *dataset.Fields(i);
    const QString name = field.FieldName().toUpper();
    if (name == QLatin1String("ACT_USUA")) {
      AsignarSiAcepta(field, codUsua);
    } else if (name == QLatin1String("ACT_HORA")) {
      // Without the server's time the row keeps the time its defaults gave it.
      QVariant hora;
      try {
        if (fechaServidor) hora = QVariant::fromValue(fechaServidor());
      } catch (const std::bad_alloc&) {
        throw;
      } catch (const std::exception&) {
      }
      if (hora.isValid()) AsignarSiAcepta(field, hora);
    } else if (name == QLatin1String("ACT_ESTA")) {
      AsignarSiAcepta(field, QStringLiteral("A"));
    } else if (i < buffer.size()) {
      AsignarSiAcepta(field, buffer[i]);
    }
  }
}

}  // namespace framework
