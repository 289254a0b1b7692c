/*
 * Cuts a main query's text into table, alias and where part, and builds from them the sum, delete
 * and update statements of the group operations. ConsultaGrupo does the cutting; GenerarSqlBorrado
 * and SentenciaActualizacion pass its result through Destino, which drops the alias prefixes,
 * while SentenciaSuma keeps the query's own FROM text and alias. TablaDelLog and ValoresEnOrden
 * work on a finished statement, giving the table name for the log and the parameter values in
 * binding order. Nothing is executed here and no state is kept between calls.
 */
#include "src/framework/GrupoSql.h"

#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SqlLexer.h"
#include "src/framework/ExcelExportSources.h"

namespace framework {

namespace {

using rtl::SqlToken;
using rtl::SqlTokenKind;

// The client does not know the server's engine: the neutral reading.
constexpr rtl::SqlEngine kLectura = rtl::SqlEngine::Neutral;

// The tokens carry start and end positions in the original text, so callers find a piece by token
// and cut it from `sql` unchanged.
QList<SqlToken> Codigo(const QString& sql) { return rtl::SqlCodeTokens(sql, kLectura); }

// The first of `claves` found at the top level from `desde` on; -1 when none is.
qsizetype PrimeraDe(const QList<SqlToken>& code, std::initializer_list<const char16_t*> claves,
                    qsizetype desde) {
  qsizetype primera = -1;
  for (const char16_t* clave : claves) {
    const qsizetype i = rtl::FindSqlWords(code, clave, desde);
    // The lowest position wins, not the order of the list: with GROUP BY at token 9 and ORDER BY
    // at token 14 the result is 9, whichever is named first.
    if (i >= 0 && (primera < 0 || i < primera)) primera = i;
  }
  return primera;
}

// Looks at every code token, at any depth of parentheses, because a sub-query is normally nested.
bool TieneSubconsulta(const QString& texto) {
  for (const SqlToken& t : Codigo(texto))
    if (t.IsWord(u"SELECT")) return true;
  return false;
}

// `texto` without the prefixes `alias` + "." (the name and its dot, letter case ignored).
QString SinPrefijo(const QString& texto, const QString& alias) {
  // Works on the full token list, not on Codigo, because the text is put together again from the
  // tokens. Example with alias A: "WHERE A.COD = 'A.X'" becomes "WHERE COD = 'A.X'", since the
  // quoted text is a single token of another kind.
  const QList<SqlToken> tokens = rtl::SqlTokens(texto, kLectura);
  QString resultado;
  for (qsizetype i = 0; i < tokens.size(); ++i) {
    const SqlToken& t = tokens[i];
    const bool nombre = t.kind == SqlTokenKind::Word || t.kind == SqlTokenKind::QuotedName;
    if (nombre && i + 1 < tokens.size() && tokens[i + 1].kind == SqlTokenKind::Dot &&
        t.value.compare(alias, Qt::CaseInsensitive) == 0) {
      ++i;  // the dot goes with it
      continue;
    }
    resultado += t.text(texto);
  }
  return resultado;
}

// The table and its where part without the alias prefixes. A where part holding a sub-query
// keeps them: a sub-query may use the alias for a table of its own, and the server takes no
// alias on the table a statement writes, so such a statement is refused there, whole.
struct TDestino {
  QString tabla, where;
};
TDestino Destino(const TConsultaGrupo& p) {
  if (p.alias.isEmpty() || TieneSubconsulta(p.where)) return {p.tabla, p.where};
  return {p.tabla, SinPrefijo(p.where, p.alias).trimmed()};
}

}  // namespace

TConsultaGrupo ConsultaGrupo(const QString& sentencia) {
  TConsultaGrupo p;
  const QList<SqlToken> code = Codigo(sentencia);
  const qsizetype from = rtl::FindSqlWords(code, u"FROM");
  // Without a FROM all pieces stay empty and unaTabla stays false, so GenerarSqlBorrado refuses
  // such a text.
  if (from < 0) return p;
  const qsizetype where = rtl::FindSqlWords(code, u"WHERE", from + 1);
  // The other keywords are searched only when there is no WHERE, which comes before them in a
  // query.
  const qsizetype finLista =
      where >= 0 ? where : PrimeraDe(code, {u"GROUP BY", u"ORDER BY", u"HAVING"}, from + 1);
  const qsizetype fin = finLista >= 0 ? finLista : code.size();

  // The table: the first name of the FROM list, qualified or not.
  qsizetype i = from + 1;
  if (i < fin && (code[i].kind == SqlTokenKind::Word || code[i].kind == SqlTokenKind::QuotedName)) {
    qsizetype ultimo = i;
    // Moves on two tokens at a time, over a dot and a name that touch what precedes them. In
    // "dbo.NM_DESDO D" it goes from "dbo" to "NM_DESDO" and stops, as "D" is no dot, so the table
    // is "dbo.NM_DESDO".
    while (ultimo + 2 < fin && code[ultimo + 1].kind == SqlTokenKind::Dot &&
           code[ultimo + 1].start == code[ultimo].end() &&
           code[ultimo + 2].start == code[ultimo + 1].end() &&
           (code[ultimo + 2].kind == SqlTokenKind::Word ||
            code[ultimo + 2].kind == SqlTokenKind::QuotedName))
      ultimo += 2;
    p.tabla = sentencia.mid(code[i].start, code[ultimo].end() - code[i].start);
  }
  // Commas count at any depth, but only within the FROM list; JOIN counts anywhere, even in a
  // sub-query of the where part. A FROM list that opens with a parenthesis gives no table name and
  // so is not a single table either.
  bool coma = false;
  for (qsizetype k = from + 1; k < fin; ++k) coma = coma || code[k].kind == SqlTokenKind::Comma;
  bool join = false;
  for (const SqlToken& t : code) join = join || t.IsWord(u"JOIN");
  p.unaTabla = !p.tabla.isEmpty() && !coma && !join;
  if (!p.tabla.isEmpty()) p.alias = kit::MainTableAlias(sentencia, p.tabla);

  // The delete and the update append this text as it is and add no keyword, so it has to bring its
  // own WHERE.
  p.where = PartesConsulta(sentencia).where;
  return p;
}

bool EsTablaUnica(const QString& sentencia) { return ConsultaGrupo(sentencia).unaTabla; }

// Example: "select A.X from T A where A.Y = 1 order by A.X" with alias "a" and field "x" gives "
// SELECT SUM(A.X)", a line break and "from T A where A.Y = 1". The alias prefix still holds
// because the FROM text keeps its alias.
QString SentenciaSuma(const QString& sentencia, const QString& alias, const QString& campo) {
  const QList<SqlToken> code = Codigo(sentencia);
  const qsizetype from = rtl::FindSqlWords(code, u"FROM");
  if (from < 0) return {};
  const qsizetype orden = rtl::FindSqlWords(code, u"ORDER BY", from + 1);
  const qsizetype desde = code[from].start;
  const QString parteFrom =
      sentencia.mid(desde, (orden >= 0 ? code[orden].start : code.last().end()) - desde).trimmed();
  const QString limpio = alias.trimmed();
  const QString prefijo =
      !limpio.isEmpty() && !limpio.contains(u'.') ? limpio.toUpper() + u'.' : QString();
  return QStringLiteral(" SELECT SUM(") + prefijo + campo.toUpper() + QStringLiteral(")\n") +
         parteFrom;
}

// Both refusals come before any table text is added. Example: "SELECT * FROM NM_DESDO A WHERE
// A.COD_EMPR = 1" gives the lines " DELETE " and "NM_DESDO WHERE COD_EMPR = 1".
QStringList GenerarSqlBorrado(const QString& sentencia) {
  QStringList lineas{QStringLiteral(" DELETE ")};
  const TConsultaGrupo p = ConsultaGrupo(sentencia);
  if (!p.unaTabla) throw rtl::Exception(QString::fromUtf8(kConsultaUnaTabla));
  if (p.where.isEmpty()) throw rtl::Exception(QString::fromUtf8(kConsultaSinWhere));
  const TDestino d = Destino(p);
  lineas << d.tabla + u' ' + d.where;
  return lineas;
}

QString SentenciaActualizacion(const QString& sentencia, const QString& clausulaSet) {
  const TDestino d = Destino(ConsultaGrupo(sentencia));
  // The audit text starts with a comma, so `clausulaSet` must already hold an assignment: "set X =
  // 1" continues as "set X = 1, ACT_USUA = ...".
  return QStringLiteral("Update ") + d.tabla + u' ' + clausulaSet +
         QString::fromLatin1(kAsignacionesAuditoria) + u' ' + d.where;
}

QString TablaDelLog(const QString& sentencia, const QString& operacion) {
  const QList<SqlToken> code = Codigo(sentencia);
  const bool borrado = operacion == u"D";
  qsizetype i = 0;
  // Skips both words for a delete, so "DELETE T" and "DELETE FROM T" give the same table.
  while (i < code.size() && (borrado ? code[i].IsWord(u"DELETE") || code[i].IsWord(u"FROM")
                                     : code[i].IsWord(u"UPDATE")))
    ++i;
  QString tabla;
  while (i < code.size() &&
         (code[i].kind == SqlTokenKind::Word || code[i].kind == SqlTokenKind::QuotedName ||
          code[i].kind == SqlTokenKind::Dot)) {
    // Only tokens that touch each other belong to the name: "Update dbo.Tab set ..." gives
    // "DBO.TAB", because a blank separates "set". The test for an empty name comes first, so the
    // token before is not read at the start of the list.
    const bool pegado = tabla.isEmpty() || code[i].start == code[i - 1].end();
    if (!pegado) break;
    tabla += code[i].text(sentencia);
    ++i;
  }
  return tabla.toUpper();
}

// Example: a statement using :B, then :a, then :B again, with the values A = 1 and B = 2, gives
// the list 2, 1. Values whose name the statement does not use are ignored. A name present with a
// null value is accepted; only a missing name raises.
QVariantList ValoresEnOrden(const QString& sentencia, const QHash<QString, QVariant>& valores) {
  QHash<QString, QVariant> porNombre;
  for (auto it = valores.begin(); it != valores.end(); ++it) porNombre[it.key().toUpper()] = *it;
  QVariantList enOrden;
  for (const QString& nombre : rtl::SqlParameterNames(sentencia, kLectura)) {
    const auto it = porNombre.constFind(nombre.toUpper());
    if (it == porNombre.constEnd()) {
      throw rtl::Exception(
          QStringLiteral("La sentencia usa el parámetro %1, que la consulta principal no tiene.")
              .arg(nombre));
    }
    enOrden << *it;
  }
  return enOrden;
}

}  // namespace framework
