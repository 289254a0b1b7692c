/*
 * Helpers around datasets and their SQL text. The ReConsultar overloads all lead to Requery, which
 * compares the values with the current parameters, assigns them through Assign and reopens only
 * when needed. SentenciaWhere and VerOrden find clauses by lexer tokens and then cut the original
 * text at character positions, so what they keep stays as written. BuscarDataset and NumeroColumna
 * are plain lookups by name.
 */
#include "src/services/QueryHelpers.h"

#include <optional>

#include "platform/data/Params.h"
#include "platform/rtl/Exceptions.h"
#include "platform/rtl/SqlLexer.h"
#include "platform/rtl/Variants.h"
#include "src/services/VariantCompare.h"

namespace services {

namespace {

using data::TParam;
using data::TParams;

// How a value is written into a parameter.
enum class AssignAs { Text, SmallInt, Integer, Float, Date, DateTime, AsItIs };

// By the parameter's declared type; none for a type that leaves it to the value.
std::optional<AssignAs> ByDeclaredType(data::TFieldType type) {
  switch (type) {
    case data::ftString:
    case data::ftFixedChar:
    case data::ftWideString:
    case data::ftMemo:
      return AssignAs::Text;
    case data::ftSmallint:
      return AssignAs::SmallInt;
    case data::ftInteger:
    case data::ftWord:
    case data::ftLongWord:
    case data::ftShortint:
    case data::ftByte:
      return AssignAs::Integer;
    case data::ftFloat:
    case data::ftCurrency:
    case data::ftSingle:
      return AssignAs::Float;
    case data::ftDate:
      return AssignAs::Date;
    case data::ftDateTime:
      return AssignAs::DateTime;
    // No type here means that Assign falls back on the type of the value.
    default:
      return std::nullopt;
  }
}

// By the value's own type: 64-bit integers, booleans and the rest go as they are.
AssignAs ByValueType(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Short:
      return AssignAs::SmallInt;
    case QMetaType::Int:
    case QMetaType::SChar:
    case QMetaType::Char:
    case QMetaType::UChar:
    case QMetaType::UShort:
    case QMetaType::UInt:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
      return AssignAs::Integer;
    case QMetaType::Float:
    case QMetaType::Double:
      return AssignAs::Float;
    case QMetaType::QString:
    case QMetaType::QChar:
      return AssignAs::Text;
    case QMetaType::QDate:
    case QMetaType::QDateTime:
      return AssignAs::DateTime;
    default:
      // The metatype id of rtl::TDateTime is assigned at run time, so it cannot be a case label
      // and is compared here.
      return value.typeId() == qMetaTypeId<rtl::TDateTime>() ? AssignAs::DateTime
                                                             : AssignAs::AsItIs;
  }
}

void Assign(TParam& param, const QVariant& value) {
  // The declared type wins over the value's: the text "12" for an ftInteger parameter is converted
  // with VarToInt, and goes in as text only when the parameter declares no type listed above.
  switch (ByDeclaredType(param.DataType()).value_or(ByValueType(value))) {
    case AssignAs::Text:
      param.SetAsString(rtl::VarToStr(value));
      break;
    case AssignAs::SmallInt:
      param.SetAsSmallInt(rtl::VarToInt(value));
      break;
    case AssignAs::Integer:
      param.SetAsInteger(rtl::VarToInt(value));
      break;
    case AssignAs::Float:
      param.SetAsFloat(rtl::VarToDouble(value));
      break;
    case AssignAs::Date:
      param.SetAsDate(rtl::VarToDateTime(value));
      break;
    case AssignAs::DateTime:
      param.SetAsDateTime(rtl::VarToDateTime(value));
      break;
    case AssignAs::AsItIs:
      param.SetValue(value);
      break;
  }
}

// A parameter of unknown direction counts as input, so Requery refuses to open while it is null.
bool IsInput(const TParam& param) {
  return param.ParamType() == data::ptInput || param.ParamType() == data::ptInputOutput ||
         param.ParamType() == data::ptUnknown;
}

// True unless every value is assigned and equals its parameter's current value.
bool ValuesChanged(const TParams& params, const QVariantList& values) {
  // Without values there is nothing to compare, so the query runs again with the parameters it
  // already has.
  if (values.isEmpty()) return true;
  for (int i = 0; i < values.size(); ++i) {
    // The index test comes before params[i] is read; surplus values count as a change, which leads
    // Requery to its count error.
    if (rtl::VarIsEmptyOrNull(values[i]) || i >= params.Count()) return true;
    if (!VarSameValue(values[i], params[i].Value())) return true;
  }
  return false;
}

// The shared body of the four ReConsultar overloads. With the dataset open, a single parameter at
// 5 and values {5}, it only moves to the first row; with {6} it closes, assigns and opens.
void Requery(data::TDataSet& dataset, TParams& params, const QVariantList& values, bool force) {
  if (force || !dataset.Active() || ValuesChanged(params, values)) {
    // Thrown before Close, so a call with too many values leaves the dataset and its parameters as
    // they were.
    if (values.size() > params.Count()) {
      throw rtl::EDatabaseError(
          QStringLiteral("La consulta %1 tiene %2 parámetros y se recibieron %3 valores")
              .arg(dataset.objectName())
              .arg(params.Count())
              .arg(values.size()));
    }
    dataset.Close();
    for (int i = 0; i < values.size(); ++i) {
      // Skipped values keep what the parameter held, so a caller can change one parameter and pass
      // Null for the others.
      if (!rtl::VarIsEmptyOrNull(values[i])) Assign(params[i], values[i]);
    }
    // Runs over all parameters, not just the values passed, because a shorter list may leave later
    // ones unset. The position in the message counts from 1.
    for (int i = 0; i < params.Count(); ++i) {
      if (IsInput(params[i]) && params[i].IsNull()) {
        throw rtl::EDatabaseError(
            QStringLiteral("No se ha asignado el parámetro %1 de la consulta %2")
                .arg(i + 1)
                .arg(dataset.objectName()));
      }
    }
    dataset.Open();
  }
  // Also reached when nothing was re-queried, so the caller starts on the first row either way.
  if (dataset.Active() && !dataset.IsEmpty()) dataset.First();
}

// The code tokens of a statement read engine-neutrally (the services do not know the engine
// behind the application server).
QList<rtl::SqlToken> CodeOf(const QString& sql) {
  return rtl::SqlCodeTokens(sql, rtl::SqlEngine::Neutral);
}

// The position in the statement of the first `keyword` of `code` at or after token `from`
// outside parentheses (rtl::FindSqlWords), or -1.
qsizetype Find(const QList<rtl::SqlToken>& code, QStringView keyword, qsizetype from = 0) {
  // FindSqlWords gives a token index; the callers cut the text and need the character offset where
  // that token starts.
  const qsizetype at = rtl::FindSqlWords(code, keyword, from);
  return at < 0 ? -1 : code[at].start;
}

// The direct child of `owner` named `name` (letter case ignored, as component names are).
QObject* ChildNamed(const QObject* owner, const QString& name) {
  for (QObject* child : owner->children()) {
    if (child->objectName().compare(name, Qt::CaseInsensitive) == 0) return child;
  }
  return nullptr;
}

}  // namespace

void ReConsultar(data::SClientDataSet& dataset, const QVariantList& values) {
  Requery(dataset, dataset.Params(), values, false);
}

void ReConsultar(data::SQuery& dataset, const QVariantList& values) {
  Requery(dataset, dataset.Params(), values, false);
}

void ReConsultar(data::SClientDataSet& dataset, const QVariantList& values, bool pBoForzar) {
  Requery(dataset, dataset.Params(), values, pBoForzar);
}

void ReConsultar(data::SQuery& dataset, const QVariantList& values, bool pBoForzar) {
  Requery(dataset, dataset.Params(), values, pBoForzar);
}

QString SentenciaWhere(const data::SClientDataSet& pQry) {
  const QString& text = pQry.CommandText();
  const QList<rtl::SqlToken> code = CodeOf(text);
  const qsizetype where = rtl::FindSqlWords(code, u"WHERE");
  if (where < 0) return QString();
  qsizetype end = text.size();
  if (const qsizetype groupBy = Find(code, u"GROUP BY", where + 1); groupBy >= 0) end = groupBy;
  // Tested last, so an ORDER BY replaces the end set by a GROUP BY. For "select a from t where a >
  // 1 order by a" the result is "where a > 1 ", with its trailing space.
  if (const qsizetype orderBy = Find(code, u"ORDER BY", where + 1); orderBy >= 0) end = orderBy;
  const qsizetype start = code[where].start;
  return text.mid(start, end - start);
}

void VerOrden(data::SQuery& pQuery, const QString& pStFiltro) {
  pQuery.Close();
  QString sql = pQuery.SQLText();
  const qsizetype orderBy = Find(CodeOf(sql), u"ORDER BY");
  if (orderBy >= 0) sql.truncate(orderBy);
  if (!pStFiltro.trimmed().isEmpty()) {
    // The clause starts on a new line so that a statement ending in a "--" comment does not
    // swallow it.
    if (!sql.isEmpty() && !sql.endsWith(u'\n')) sql += u'\n';
    sql += QStringLiteral(" ORDER BY ") + pStFiltro;
  }
  // The new text is set while the query is closed and takes effect with the Open that follows.
  pQuery.SetSQLText(sql);
  pQuery.Open();
}

data::TDataSet* BuscarDataset(data::TDataSet* pDataset, const QObject* aplicacion) {
  if (!pDataset || !aplicacion) return pDataset;
  const QObject* owner = pDataset->parent();
  // The underscore in the owner's name marks a second instance; for other owners the dataset
  // passed in is already the one to use.
  if (!owner || !owner->objectName().contains(u'_')) return pDataset;
  const QObject* instance = ChildNamed(aplicacion, owner->objectName());
  if (!instance) return pDataset;
  // The cast gives null both for a missing child and for a child that is no dataset, and either
  // way the original dataset is returned.
  auto* found = qobject_cast<data::TDataSet*>(ChildNamed(instance, pDataset->objectName()));
  return found ? found : pDataset;
}

int NumeroColumna(const QStringList& Grilla, const QString& NomCampo) {
  return int(Grilla.indexOf(NomCampo));
}

}  // namespace services
