/*
 * Collects label registrations and turns them into one remote query whose answer is bound back to
 * the labels by position. AsignarPermisos works in a fixed order: local checks, connection, remote
 * call, parsing of the answer, and only then the calls on the information-keys component, so an
 * exception from an earlier step leaves that component untouched. Request and answer are tied
 * together by the order of FlstLabels alone: item i of the answer belongs to entry i, which is why
 * the two counts must agree.
 */
#include "src/auxiliary/PermisosLabels.h"

#include <QLabel>
#include <QStringList>
#include <exception>

#include "platform/data/SDCOMConnection.h"
#include "platform/kit/DBEdit.h"
#include "platform/kit/ZInfoAyuda.h"
#include "platform/rtl/CommaText.h"
#include "platform/rtl/Exceptions.h"
#include "src/framework/FormaMaestro.h"
#include "src/session/SessionState.h"

namespace auxiliary {

namespace {

const QString kMetodo = QStringLiteral("BuscarPathProgramaArreglo");
const QString kPrefijoLlamada =
    QStringLiteral("No fue posible consultar en el servidor los programas de las etiquetas: ");

// The label's focus control must be a data-aware edit: it is where the keys are read from.
void ValidarFocusControl(const QLabel& etiqueta) {
  const QString inicio = QStringLiteral("El Label: ") + etiqueta.objectName();
  // A missing control is tested first because qobject_cast also gives null for a null pointer, and
  // the message would then name the wrong reason.
  if (!etiqueta.buddy()) {
    throw rtl::Exception(inicio + QStringLiteral(" no tiene asignado un control en la propiedad "
                                                 "FocusControl"));
  }
  if (!qobject_cast<const kit::TDBEdit*>(etiqueta.buddy())) {
    throw rtl::Exception(inicio + QStringLiteral(" no tiene asignado un DBEdit en la propiedad "
                                                 "FocusControl"));
  }
}

// Keys count only as a pair. An entry with either side empty is treated as having none:
// ValidarLlaves skips it and AsignarPermisos creates no keys for it.
bool TieneLlaves(const TEtiquetas& e) {
  return !e.FLlaveOrigen.isEmpty() && !e.FLlaveDestino.isEmpty();
}

// The information-keys component refuses keys of unequal length; checked before anything is
// bound so that a refusal leaves the labels as they were.
void ValidarLlaves(const TEtiquetas& e) {
  if (!TieneLlaves(e)) return;
  // Fields are compared by number, not by name: "COD_EMPR;COD_EMPL" against "COD_EMPR" is 2
  // against 1 and is refused, while two lists of two different names pass.
  const qsizetype origen = kit::LlavesDe(e.FLlaveOrigen).size();
  const qsizetype destino = kit::LlavesDe(e.FLlaveDestino).size();
  if (origen == destino) return;
  throw rtl::Exception(QStringLiteral("La etiqueta \"%1\" tiene %2 campos en la llave de origen "
                                      "(\"%3\") y %4 en la de destino (\"%5\"); deben ser los "
                                      "mismos.")
                           .arg(e.FObjeto->text())
                           .arg(origen)
                           .arg(e.FLlaveOrigen)
                           .arg(destino)
                           .arg(e.FLlaveDestino));
}

// The session as the server's method reads it: user, password, company and type letter.
QString TextoSesion(const session::TSesion& s) {
  // Spaces separate the first three parts, but the type letter follows the company code directly:
  // company 12 with type A ends the text as "12A".
  return s.gStCodUsua + u' ' + s.gStPassword + u' ' + s.gStCodiEmpr + s.gStTipoUsua;
}

// Runs the remote method; its failure keeps its class and gets the operation's prefix.
QVariant LlamarServidor(data::SDCOMConnection& conexion, const QString& programas) {
  const session::TSesion& s = session::Sesion();
  // The order of the five arguments is fixed. The last one starts as an invalid QVariant and is
  // the slot the answer is read from after the call. With no programs an empty list is sent, not a
  // list holding one empty text.
  QVariantList args{programas.isEmpty() ? QVariantList() : QVariantList{programas}, TextoSesion(s),
                    s.gStTipoUsua, s.gStCodUsua, QVariant()};
  try {
    conexion.Call(kMetodo, args);
  } catch (rtl::Exception& e) {
    // The message is changed on the caught reference and rethrown with a bare throw; "throw e"
    // would copy it as a plain rtl::Exception and lose the derived class. Other standard
    // exceptions, handled below, are replaced by an rtl::Exception.
    e.SetMessage(kPrefijoLlamada + e.Message());
    throw;
  } catch (const std::exception& e) {
    throw rtl::Exception(kPrefijoLlamada + rtl::MessageOf(e));
  }
  // If the list came back shorter, value(4) gives an invalid QVariant, which ValoresDeRespuesta
  // refuses as not being a list.
  return args.value(4);
}

}  // namespace

TnvPermisosLabels::TnvPermisosLabels(QObject* owner) : QObject(owner) {}

TnvPermisosLabels::~TnvPermisosLabels() = default;

TnvPermisosLabels& TnvPermisosLabels::setLabel(QLabel* pObjeto, const QString& pStPrograma,
                                               const QString& pStLlaveOrigen,
                                               const QString& pStLlaveDestino) {
  if (!pObjeto) {
    throw rtl::Exception(
        QStringLiteral("No se puede registrar el programa \"%1\" sin una etiqueta.")
            .arg(pStPrograma));
  }
  // The label pointer identifies an entry. Registering a label again replaces its program and keys
  // but keeps its position, so no label is sent to the server twice.
  TEtiquetas* entrada = nullptr;
  for (TEtiquetas* e : FlstLabels) {
    if (e->FObjeto == pObjeto) {
      entrada = e;
      break;
    }
  }
  if (!entrada) {
    auto nueva = std::make_unique<TEtiquetas>();
    nueva->SetObjeto(pObjeto);
    // The raw pointer is taken before the move, which empties nueva. It stays valid when FEntradas
    // grows, because the vector moves its unique_ptrs and not the entries they own.
    entrada = nueva.get();
    FEntradas.push_back(std::move(nueva));
    FlstLabels.append(entrada);
  }
  entrada->SetPrograma(pStPrograma);
  entrada->SetLlaveOrigen(pStLlaveOrigen);
  entrada->SetLlaveDestino(pStLlaveDestino);
  return *this;
}

TnvPermisosLabels& TnvPermisosLabels::SetValidaFocusControl(bool valida) {
  FValidaFocusControl = valida;
  return *this;
}

TnvPermisosLabels& TnvPermisosLabels::AsignarPermisos(framework::TfrmFormaMaestro& pForma,
                                                      kit::TZInfoAyuda& pKInfoAyuda) {
  if (FValidaFocusControl) {
    for (const TEtiquetas* e : FlstLabels) ValidarFocusControl(*e->FObjeto);
  }
  for (const TEtiquetas* e : FlstLabels) ValidarLlaves(*e);

  data::SDCOMConnection* conexion = pForma.DCOMCnction();
  if (!conexion) {
    throw rtl::Exception(kPrefijoLlamada +
                         QStringLiteral("la ventana no tiene conexión con el servidor."));
  }
  const QVariantList valores = ValoresDeRespuesta(
      LlamarServidor(*conexion, ListaProgramas(FlstLabels)), int(FlstLabels.size()));

  // Everything is known now: bind the labels, item i to label i, then their keys.
  QList<QLabel*> etiquetas;
  for (const TEtiquetas* e : FlstLabels) etiquetas.append(e->FObjeto);
  // The second argument is the highest index, not the count: three labels pass 2.
  pKInfoAyuda.AsignarEventosMouseDown(etiquetas, int(valores.size()) - 1, valores);
  for (const TEtiquetas* e : FlstLabels) {
    if (TieneLlaves(*e))
      pKInfoAyuda.CrearLlavesInformacion(e->FLlaveOrigen, e->FLlaveDestino, e->FObjeto);
  }
  return *this;
}

QString ListaProgramas(const QList<TEtiquetas*>& etiquetas) {
  QStringList citados;
  for (const TEtiquetas* e : etiquetas) {
    // replace edits the text in place, so it works on a copy and the entry keeps its code. The
    // codes ZNmContr and A"B give "ZNmContr","A""B"; an empty code still gives "" and so holds its
    // place in the list.
    QString codigo = e->FPrograma;
    citados.append(u'"' + codigo.replace(u'"', QStringLiteral("\"\"")) + u'"');
  }
  return citados.join(u',');
}

QVariantList ValoresDeRespuesta(const QVariant& resultado, int etiquetas) {
  const QString inicio =
      QStringLiteral("La respuesta del servidor a %1 no es válida: ").arg(kMetodo);
  if (resultado.typeId() != QMetaType::QVariantList &&
      resultado.typeId() != QMetaType::QStringList) {
    throw rtl::Exception(inicio + QStringLiteral("no es un arreglo."));
  }
  const QVariantList lista = resultado.toList();
  // The emptiness test comes first, since lista[0] may not be read from an empty list.
  if (lista.isEmpty() || lista[0].typeId() != QMetaType::QString) {
    throw rtl::Exception(inicio + QStringLiteral("falta el texto con los programas."));
  }
  const QStringList items = rtl::FromCommaText(lista[0].toString());
  // Two items for three labels would leave no way to tell which label lost its value, so a
  // differing count is refused instead of being bound in part.
  if (items.size() != etiquetas) {
    throw rtl::Exception(
        inicio +
        QStringLiteral("trae %1 programas para %2 etiquetas.").arg(items.size()).arg(etiquetas));
  }
  QVariantList valores;
  for (const QString& item : items) valores.append(item);
  return valores;
}

}  // namespace auxiliary
