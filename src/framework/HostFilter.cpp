#include "src/framework/HostFilter.h"

#include <QStringList>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldType.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/SqlLexer.h"

namespace framework {

namespace {

const QString kAnd = QStringLiteral("AND");
const QString kUpper = QStringLiteral("UPPER");

// Where the next "AND" joining two terms stands in `texto` at or after `desde` (`desde` must
// not be inside a quoted text or parentheses): a whole word outside quotes and parentheses,
// so that names and values holding the letters (COD_BANDA, 'ANDREA') stay whole. -1 if none.
int SiguienteAnd(const QString& texto, int desde) {
  if (desde >= texto.size()) return -1;
  const int en = kit::FindSqlKeyword(texto.mid(desde), kAnd);
  return en < 0 ? -1 : desde + en;
}

// The terms of `condicion` between its "AND"s, trimmed, empty ones left out.
QStringList Terminos(const QString& condicion) {
  QStringList terminos;
  int inicio = 0;
  while (true) {
    const int en = SiguienteAnd(condicion, inicio);
    const QString termino = condicion.mid(inicio, en < 0 ? -1 : en - inicio).trimmed();
    if (!termino.isEmpty()) terminos.append(termino);
    if (en < 0) return terminos;
    inicio = en + int(kAnd.size());
  }
}

using rtl::SqlToken;
using rtl::SqlTokenKind;

// The condition is read without knowing the server's engine: what the engines read
// differently comes out Ambiguous (see ValidarSoloWhere).
QList<SqlToken> Tokens(const QString& texto) {
  return rtl::SqlTokens(texto, rtl::SqlEngine::Neutral);
}

// `texto` without its blanks, comments, "UPPER"s and parentheses, and with each quoted text
// as its content (a doubled quote inside it is one quote).
QString SinEnvoltura(const QString& texto) {
  QString limpio;
  for (const SqlToken& t : Tokens(texto)) {
    if (!t.IsCode() || t.IsWord(kUpper) || t.kind == SqlTokenKind::OpenParen ||
        t.kind == SqlTokenKind::CloseParen)
      continue;
    limpio += t.kind == SqlTokenKind::Text ? t.value : t.text(texto).toString();
  }
  return limpio;
}

// Where the first "=" of a term stands outside quotes; -1 if it has none.
int SignoIgual(const QString& termino) {
  for (const SqlToken& t : Tokens(termino))
    if (t.kind == SqlTokenKind::Operator && t.text(termino) == u"=") return int(t.start);
  return -1;
}

// `termino` with `prefijo` put before its column: the first name that is not a function
// call, so UPPER(COLUMN) and UPPER(RTRIM(COLUMN)) get the prefix inside the calls and the
// rest of the term (an UPPER('x') value too) stays as written. A term that starts with a
// literal, or whose column is already qualified, is left as it is.
QString ColumnaCalificada(const QString& termino, const QString& prefijo) {
  if (prefijo.isEmpty()) return termino;
  const QList<SqlToken> code = rtl::SqlCodeTokens(termino, rtl::SqlEngine::Neutral);
  for (qsizetype i = 0; i < code.size(); ++i) {
    if (code[i].kind == SqlTokenKind::OpenParen) continue;
    if (code[i].kind != SqlTokenKind::Word) break;
    const SqlTokenKind siguiente = i + 1 < code.size() ? code[i + 1].kind : SqlTokenKind::Blank;
    if (siguiente == SqlTokenKind::OpenParen) {
      ++i;  // a function: its argument holds the column
      continue;
    }
    if (siguiente == SqlTokenKind::Dot) break;
    return termino.left(code[i].start) + prefijo + termino.mid(code[i].start);
  }
  return termino;
}

[[noreturn]] void CondicionInvalida(const QString& condicion, const QString& motivo) {
  throw rtl::Exception(QStringLiteral("La condición de filtro recibida del menú no es válida (") +
                       motivo + QStringLiteral("): ") + condicion);
}

// Refuses a condition that could reach past the WHERE clause it is put in, or past its
// company condition: unclosed quotes or parentheses, a statement separator, a comment, a
// clause that ends the WHERE, an OR outside parentheses, a parameter marker of the engine's
// own, or anything the engines read differently (a backtick, a bracket, E'…', U&, $, @, #,
// ?, a nested comment), which could hide any of these from this reading, or a character no
// engine takes. `texto` is the text read, `condicion` the one the message shows.
void ValidarSoloWhere(const QString& condicion, const QString& texto) {
  int profundidad = 0;
  for (const SqlToken& t : Tokens(texto)) {
    switch (t.kind) {
      case SqlTokenKind::Ambiguous:
        CondicionInvalida(condicion, QStringLiteral("«") + t.text(texto).left(20).toString() +
                                         QStringLiteral("» se lee distinto según el motor"));
      case SqlTokenKind::Comment:
        CondicionInvalida(condicion, QStringLiteral("comentario"));
      case SqlTokenKind::Semicolon:
        CondicionInvalida(condicion, QStringLiteral("separador de sentencias"));
      case SqlTokenKind::Placeholder:
        CondicionInvalida(condicion, QStringLiteral("marcador de parámetro"));
      case SqlTokenKind::Other:
        // \, {, }, a NUL (the end of the statement for both engines), a control character.
        CondicionInvalida(condicion, QStringLiteral("carácter no válido"));
      case SqlTokenKind::CloseParen:
        if (t.depth < 0) CondicionInvalida(condicion, QStringLiteral("paréntesis sin abrir"));
        break;
      default:
        if (!t.closed) CondicionInvalida(condicion, QStringLiteral("comillas sin cerrar"));
        break;
    }
    profundidad = t.depth + (t.kind == SqlTokenKind::OpenParen ? 1 : 0);
  }
  if (profundidad != 0) CondicionInvalida(condicion, QStringLiteral("paréntesis sin cerrar"));
  static const QStringList clausulas = {
      QStringLiteral("GROUP BY"), QStringLiteral("ORDER BY"), QStringLiteral("HAVING"),
      QStringLiteral("UNION"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
      QStringLiteral("MINUS"), QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),
      QStringLiteral("FETCH"), QStringLiteral("INTO"),
      // FOR UPDATE, FOR SHARE, FOR KEY SHARE ... (a FOR inside parentheses, as in
      // SUBSTRING(A FROM 1 FOR 2), is no clause).
      QStringLiteral("FOR"),
      QStringLiteral("WINDOW"),
      // A top-level OR would take the rows of other companies past the company condition.
      QStringLiteral("OR")};
  for (const QString& clausula : clausulas)
    if (kit::FindSqlKeyword(texto, clausula) >= 0) CondicionInvalida(condicion, clausula);
}

// The condition as the host wrote it and as it goes into the statement, in capitals: a
// letter such as "ı" or "ﬀ" becomes ASCII there, so "UNıON" would only then be a clause.
void ValidarSoloWhere(const QString& condicion) {
  ValidarSoloWhere(condicion, condicion);
  ValidarSoloWhere(condicion, condicion.toUpper());
}

}  // namespace

void HallarVariyValor(QString& pCadena, bool& pBoCade, QString& pStValo, QString& pStVari) {
  const int primero = SiguienteAnd(pCadena, 0);
  const QString resto = (primero < 0 ? pCadena : pCadena.mid(primero + int(kAnd.size()))).trimmed();
  // A second "AND" at the very start would leave an empty term: the search starts after it.
  const int siguiente = SiguienteAnd(resto, resto.startsWith(kAnd, Qt::CaseInsensitive) ? 1 : 0);
  QString termino = resto;
  if (primero >= 0 && siguiente > 0) {
    termino = resto.left(siguiente);
    pCadena = resto.mid(siguiente);
  } else {
    pBoCade = false;
  }
  const int igual = SignoIgual(termino);
  const QString variable = igual < 0 ? termino : termino.left(igual);
  const QString valor = igual < 0 ? QString() : termino.mid(igual + 1);
  pStVari = SinEnvoltura(variable).trimmed().toUpper();
  pStValo = SinEnvoltura(valor).trimmed();
}

QString PrefijoAlias(const QString& alias) {
  const QString limpio = alias.trimmed();
  return limpio.isEmpty() ? QString() : limpio + u'.';
}

QString CondicionReconstruida(const QString& condicion, const QString& prefijoAlias) {
  QString reconstruida;
  for (const QString& termino : Terminos(condicion.toUpper()))
    reconstruida += QStringLiteral(" AND ") + ColumnaCalificada(termino, prefijoAlias);
  return reconstruida;
}

QString SentenciaFiltroHost(const QString& sentencia, bool tieneWhere, const QString& prefijoAlias,
                            const QString& codigoEmpresa, const QString& condicion) {
  ValidarSoloWhere(condicion);
  const QString agregado = (tieneWhere ? QStringLiteral(" AND ") : QStringLiteral(" WHERE ")) +
                           prefijoAlias + kit::CompanyCondition(codigoEmpresa, QString()) + u' ' +
                           CondicionReconstruida(condicion, prefijoAlias);
  // No company here: the scope is part of the addition, which goes before GROUP BY/ORDER BY.
  return kit::KqueryStatement(sentencia, QString(), QString(), false, agregado);
}

void LlenarDesdeCondicion(data::TDataSet& dataset, const QString& condicion) {
  QString cadena = condicion.trimmed();
  if (cadena.isEmpty()) return;
  bool quedan = true;
  while (quedan) {
    QString valor, variable;
    HallarVariyValor(cadena, quedan, valor, variable);
    data::TField* campo = dataset.FieldByName(variable);
    if (data::IsTextType(campo->DataType()))
      campo->SetAsString(valor);
    else
      campo->SetAsFloat(double(rtl::StrToFloat(valor)));
  }
}

}  // namespace framework
