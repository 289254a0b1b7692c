/*
 * Decodes a rights text into flags and narrows a navigator to match them. DecodificarDerechos
 * starts with every right off and turns on what the type and letters grant, so an early return
 * leaves the rest denied. AplicarDerechosNavegador then reads the four record rights; the group
 * rights are exposed through the two small query methods.
 */
#include "src/framework/UserRights.h"

#include "platform/data/DataSet.h"
#include "platform/data/DataSource.h"
#include "platform/kit/ZNavegador.h"

namespace framework {

namespace {

constexpr int kLetrasDerecho = 9;

bool Presente(QChar c) { return c == u'S' || c == u'N'; }

}  // namespace

bool TDerechos::BorradoEnGrupo() const { return borraRegistro || borraGeneral; }

bool TDerechos::ActualizacionEnGrupo() const { return actualizaRegistro || actualizaGeneral; }

TDerechos DecodificarDerechos(const QString& texto, int posicionTipo) {
  TDerechos d;
  // A negative position, as an empty company-and-type text gives, also ends here.
  if (posicionTipo < 0 || posicionTipo >= texto.size()) return d;  // too short: nothing
  d.tipo = texto.mid(posicionTipo, 1);
  const QString letras = texto.mid(posicionTipo + 1, kLetrasDerecho);
  // mid() returns fewer letters when the text ends early, so the length is checked as well as the
  // letters.
  bool completo = letras.size() == kLetrasDerecho;
  for (QChar c : letras) completo = completo && Presente(c);
  // The bounds check matters for type D, which skips the completeness test: a missing group letter
  // counts as not granted.
  auto si = [&](int i) { return i < letras.size() && letras[i] == u'S'; };

  if (d.tipo == QLatin1String("C")) {
    if (!completo) return d;  // an incomplete text grants nothing
    // With posicionTipo 2, "01CSSNSNSNSN" grants edit, insert, query, update-record and
    // delete-record.
    d.edicion = si(0);
    d.insercion = si(1);
    d.borrado = si(2);
    d.consulta = si(3);
    d.impresion = si(4);
  } else if (d.tipo == QLatin1String("D")) {
    d.edicion = d.insercion = d.borrado = d.consulta = d.impresion = true;
  } else if (d.tipo == QLatin1String("A")) {
    d.consulta = d.impresion = true;
    d.auditor = true;
    return d;  // auditors never get group rights
  } else {
    return d;
  }
  d.actualizaRegistro = si(5);
  d.actualizaGeneral = si(6);
  d.borraRegistro = si(7);
  d.borraGeneral = si(8);
  // Without browsing there is nothing to edit or print.
  if (!d.consulta) d.edicion = d.impresion = false;
  return d;
}

void AplicarDerechosNavegador(kit::TZNavegador& navegador, const TDerechos& derechos) {
  using namespace kit;
  // Buttons are only ever taken away from the current set, so applying wider rights later does not
  // bring hidden ones back.
  TNavButtonSet visibles = navegador.VisibleButtons();
  data::TDataSource* fuente = navegador.DataSource();
  if (!derechos.consulta) visibles = visibles - TNavButtonSet{nbFirst, nbPrior, nbNext, nbLast};
  if (!derechos.edicion) {
    if (fuente) fuente->SetAutoEdit(false);
    visibles = visibles - TNavButtonSet{nbEdit};
  }
  if (!derechos.insercion) visibles = visibles - TNavButtonSet{nbInsert};
  if (!derechos.borrado) visibles = visibles - TNavButtonSet{nbDelete};
  if (!derechos.edicion && !derechos.insercion && !derechos.borrado) {
    visibles = visibles - TNavButtonSet{nbPost, nbCancel};
    // Any one of the three rights keeps the dataset writable, since an insert alone still has to
    // be posted.
    if (fuente && fuente->DataSet()) fuente->DataSet()->SetReadOnly(true);
  }
  navegador.SetVisibleButtons(visibles);
}

}  // namespace framework
