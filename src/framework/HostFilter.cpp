#include "src/framework/HostFilter.h"

#include <QStringList>

#include "platform/data/DataSet.h"
#include "platform/data/Field.h"
#include "platform/data/FieldType.h"
#include "platform/kit/QbeCriteria.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/NumberConversions.h"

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

// `texto` without the blanks, "UPPER"s and parentheses written outside quotes; with
// `sinComillas` the quotes go too (a doubled quote inside a quoted text is one quote).
QString SinEnvoltura(const QString& texto, bool sinComillas) {
  QString limpio;
  bool enComillas = false;
  for (int i = 0; i < texto.size(); ++i) {
    const QChar c = texto[i];
    if (c == u'\'') {
      if (enComillas && i + 1 < texto.size() && texto[i + 1] == u'\'') {
        limpio += sinComillas ? QStringLiteral("'") : QStringLiteral("''");
        ++i;
        continue;
      }
      enComillas = !enComillas;
      if (!sinComillas) limpio += c;
      continue;
    }
    if (enComillas) {
      limpio += c;
    } else if (QStringView(texto).mid(i, kUpper.size()).compare(kUpper, Qt::CaseInsensitive) == 0) {
      i += int(kUpper.size()) - 1;
    } else if (!c.isSpace() && c != u'(' && c != u')') {
      limpio += c;
    }
  }
  return limpio;
}

// Where the "=" of a term stands outside quotes; -1 if it has none.
int SignoIgual(const QString& termino) {
  bool enComillas = false;
  for (int i = 0; i < termino.size(); ++i) {
    if (termino[i] == u'\'') enComillas = !enComillas;
    if (!enComillas && termino[i] == u'=') return i;
  }
  return -1;
}

bool EsLetraNombre(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// `termino` with `prefijo` put before its column: the first name that is not a function
// call, so UPPER(COLUMN) and UPPER(RTRIM(COLUMN)) get the prefix inside the calls and the
// rest of the term (an UPPER('x') value too) stays as written. A term that starts with a
// literal, or whose column is already qualified, is left as it is.
QString ColumnaCalificada(const QString& termino, const QString& prefijo) {
  const int n = int(termino.size());
  int i = 0;
  while (!prefijo.isEmpty() && i < n) {
    if (termino[i].isSpace() || termino[i] == u'(') {
      ++i;
      continue;
    }
    if (!EsLetraNombre(termino[i]) || termino[i].isDigit()) break;
    int fin = i;
    while (fin < n && EsLetraNombre(termino[fin])) ++fin;
    int siguiente = fin;
    while (siguiente < n && termino[siguiente].isSpace()) ++siguiente;
    if (siguiente < n && termino[siguiente] == u'(') {
      i = siguiente + 1;  // a function: its argument holds the column
      continue;
    }
    if (siguiente < n && termino[siguiente] == u'.') break;
    return termino.left(i) + prefijo + termino.mid(i);
  }
  return termino;
}

[[noreturn]] void CondicionInvalida(const QString& condicion, const QString& motivo) {
  throw rtl::Exception(QStringLiteral("La condición de filtro recibida del menú no es válida (") +
                       motivo + QStringLiteral("): ") + condicion);
}

// Refuses a condition that could reach past the WHERE clause it is put in, or past its
// company condition: unclosed quotes or parentheses, a statement separator, a comment, a
// clause that ends the WHERE, or an OR outside parentheses.
void ValidarSoloWhere(const QString& condicion) {
  int profundidad = 0;
  QChar comilla;
  for (int i = 0; i < condicion.size(); ++i) {
    const QChar c = condicion[i];
    const QChar siguiente = i + 1 < condicion.size() ? condicion[i + 1] : QChar();
    if (!comilla.isNull()) {
      if (c == comilla) {
        if (siguiente == comilla)
          ++i;
        else
          comilla = QChar();
      }
      continue;
    }
    if (c == u'\'' || c == u'"') {
      comilla = c;
    } else if (c == u'(') {
      ++profundidad;
    } else if (c == u')') {
      if (--profundidad < 0) CondicionInvalida(condicion, QStringLiteral("paréntesis sin abrir"));
    } else if (c == u';') {
      CondicionInvalida(condicion, QStringLiteral("separador de sentencias"));
    } else if ((c == u'-' && siguiente == u'-') || (c == u'/' && siguiente == u'*')) {
      CondicionInvalida(condicion, QStringLiteral("comentario"));
    }
  }
  if (!comilla.isNull()) CondicionInvalida(condicion, QStringLiteral("comillas sin cerrar"));
  if (profundidad != 0) CondicionInvalida(condicion, QStringLiteral("paréntesis sin cerrar"));
  static const QStringList clausulas = {
      QStringLiteral("GROUP BY"), QStringLiteral("ORDER BY"), QStringLiteral("HAVING"),
      QStringLiteral("UNION"), QStringLiteral("INTERSECT"), QStringLiteral("EXCEPT"),
      QStringLiteral("MINUS"), QStringLiteral("LIMIT"), QStringLiteral("OFFSET"),
      QStringLiteral("FETCH"), QStringLiteral("INTO"), QStringLiteral("FOR UPDATE"),
      QStringLiteral("WINDOW"),
      // A top-level OR would take the rows of other companies past the company condition.
      QStringLiteral("OR")};
  for (const QString& clausula : clausulas)
    if (kit::FindSqlKeyword(condicion, clausula) >= 0) CondicionInvalida(condicion, clausula);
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
  pStVari = SinEnvoltura(variable, true).trimmed().toUpper();
  pStValo = SinEnvoltura(valor, true).trimmed();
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
