/*
 * Turns a saved query into conditions and an order and fits them into the main statement.
 * SentenciaConsultaGuardada builds the WHERE clause and the ORDER BY, checking the columns they
 * use against the main dataset, and EmpalmarConsulta then puts the new conditions in place of the
 * old ones from the company term on. An unknown or calculated column raises before the splice, so
 * no half-changed statement results.
 */
#include "src/framework/FiltroConsultas.h"

#include <QRegularExpression>

#include "platform/data/DataErrors.h"
#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/SqlLexer.h"

namespace framework {

namespace {

bool EsNombre(const QString& texto) {
  static const QRegularExpression kNombre(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
  return kNombre.match(texto).hasMatch();
}

// The data field `nombre` of `maestro`: the dataset's own field-not-found error when it has
// none, and a refusal for a calculated or lookup field, which is no column of the statement.
const data::TField& Campo(const data::TDataSet& maestro, const QString& nombre) {
  const data::TField* campo = EsNombre(nombre) ? maestro.FindField(nombre) : nullptr;
  if (!campo) data::DatabaseError(data::Msg(data::msg::kFieldNotFound).arg(nombre), &maestro);
  if (campo->FieldKind() != data::fkData)
    throw rtl::Exception(QStringLiteral("El campo %1 no es una columna de la consulta: una "
                                        "consulta guardada no puede usarlo.")
                             .arg(nombre));
  return *campo;
}

// Where the term "[alias.]COD_EMPR = n" starts in `condiciones` (a WHERE clause's
// conditions): 0 when it is the first term, the position of a later term reached only
// through top-level ANDs, or -1.
qsizetype TerminoEmpresa(const QString& condiciones, const QString& empresa, const QString& alias) {
  const QList<rtl::SqlToken> code = rtl::SqlCodeTokens(condiciones, rtl::SqlEngine::Neutral);
  int numero = 0;
  // A company that is not a whole number matches no term, and the caller then keeps the old
  // conditions whole.
  if (!rtl::TryStrToInt(empresa.trimmed(), numero)) return -1;
  const auto esEmpresa = [&](qsizetype i) {
    if (!alias.isEmpty()) {
      if (i + 1 >= code.size() || !code[i].IsWord(alias) ||
          code[i + 1].kind != rtl::SqlTokenKind::Dot)
        return false;
      i += 2;
    }
    int valor = 0;
    if (i + 2 >= code.size()) return false;
    if (!code[i].IsWord(u"COD_EMPR") || code[i + 1].text(condiciones) != u"=" ||
        code[i + 2].kind != rtl::SqlTokenKind::Number ||
        !rtl::TryStrToInt(code[i + 2].text(condiciones).toString(), valor) || valor != numero)
      return false;
    // The number must end the term: "COD_EMPR = 1 + 2" is not accepted as company 1.
    const qsizetype after = i + 3;
    return after == code.size() || code[after].IsWord(u"AND") || code[after].IsWord(u"OR");
  };
  // inicio is true where a term can begin: at the start and just after a top-level AND. A
  // top-level OR ends the search, since what stands before it could not be kept as a plain AND
  // prefix. In "A = 2 AND COD_EMPR = 1" the match is at position 10.
  bool inicio = true;
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (code[i].depth != 0) continue;
    if (inicio && esEmpresa(i)) return code[i].start;
    if (code[i].IsWord(u"OR")) return -1;
    inicio = code[i].IsWord(u"AND");
  }
  return -1;
}

}  // namespace

QString CondicionConsultaGuardada(const QString& columna, const QString& valor,
                                  const QString& alias, const data::TDataSet& maestro) {
  // A column with no value is skipped before its name is checked, so it cannot raise.
  if (valor.isEmpty() || kit::IsDateMask(valor)) return {};
  const QString escrita = columna.trimmed();
  // "N.COD_EMPL" splits at the last dot into N and COD_EMPL. A qualifier that is empty or has a
  // dot of its own is no name and raises the field error.
  const qsizetype punto = escrita.lastIndexOf(u'.');
  const QString calificador = punto < 0 ? QString() : escrita.left(punto);
  if (punto >= 0 && !EsNombre(calificador))
    data::DatabaseError(data::Msg(data::msg::kFieldNotFound).arg(escrita), &maestro);
  const data::TField& campo = Campo(maestro, escrita.mid(punto + 1).toUpper());
  return kit::KqbCondition(escrita, campo.DataType(), valor, alias);
}

QString ClausulaConsultaGuardada(const kit::KqbQuery& consulta, const QString& alias,
                                 const QString& empresa, const data::TDataSet& maestro) {
  QString clausula = QStringLiteral("WHERE ") + kit::CompanyCondition(empresa, alias);
  // Cleared by the first condition actually added, so skipped columns do not use up the first "
  // AND ".
  bool primera = true;
  for (const auto& [columna, valor] : consulta.conditions) {
    const QString condicion = CondicionConsultaGuardada(columna, valor, alias, maestro);
    if (condicion.isEmpty()) continue;
    clausula += (primera ? QStringLiteral(" AND ") : QStringLiteral(" and ")) + condicion;
    primera = false;
  }
  return clausula;
}

QString OrdenConsultaGuardada(const kit::KqbQuery& consulta, const data::TDataSet& maestro) {
  for (const kit::QbeSortKey& clave : consulta.order) Campo(maestro, clave.field.toUpper());
  return kit::QbeOrderBy(consulta.order);
}

QString EmpalmarConsulta(const QString& base, const QString& empresa, const QString& alias,
                         const QString& clausula, const QString& orden) {
  // The word WHERE is dropped because the new conditions may have to follow old ones and an AND.
  QString nuevas = clausula.trimmed();
  if (nuevas.startsWith(QLatin1String("WHERE"), Qt::CaseInsensitive))
    nuevas = nuevas.mid(5).trimmed();
  const kit::SqlStatementParts partes = kit::SplitStatement(base);
  QString condiciones = nuevas;
  if (partes.hasWhere) {
    // Position 0 replaces all the old conditions. A later one keeps what stands before it: "A = 2
    // AND COD_EMPR = 1 AND B = 3" keeps "A = 2 AND " and loses "B = 3". With -1 the old conditions
    // stay whole as one term, so that an OR in them cannot bypass the new ones.
    const qsizetype termino = TerminoEmpresa(partes.where, empresa, alias.toUpper());
    if (termino > 0)
      condiciones = partes.where.left(termino) + nuevas;
    else if (termino < 0)
      condiciones = kit::AsOneTerm(partes.where) + QStringLiteral(" AND ") + nuevas;
  }
  return kit::JoinStatement(partes.head, condiciones, partes.tail, orden);
}

QString SentenciaConsultaGuardada(const QString& base, const kit::KqbQuery& consulta,
                                  const QString& alias, const QString& empresa,
                                  const data::TDataSet& maestro) {
  const QString clausula = ClausulaConsultaGuardada(consulta, alias, empresa, maestro);
  const QString orden = OrdenConsultaGuardada(consulta, maestro);
  return EmpalmarConsulta(base, empresa, alias, clausula, orden);
}

}  // namespace framework
