#pragma once
// The query by example as text. A criterion typed for a field becomes the value a saved
// query (.kqb) stores and the SQL condition that value stands for; the condition rules are
// the ones the filter menu reads saved queries with, so a search run from the dialog and the
// same search stored and run again are one statement. Kquery's scoping of a statement to a
// company is here too. Nothing here needs a widget.
//
// What the user types for a field (blanks at the ends do not count):
//   empty, or the date mask               no condition
//   <x  >x  <=x  >=x  <>x                 a comparison; x is a number for number fields, a
//                                         date for date fields (written quoted, ISO), a text
//                                         for text fields (written quoted)
//   ... BETWEEN ...                       the text as SQL after the column; for a date field
//                                         two dates are written quoted, ISO
//   EXPR condition                        the condition as SQL (the field is not used)
//   text with %                           column like 'text'
//   anything else                         column = literal: quoted for texts and dates, a
//                                         number checked as one for number fields, TRUE or
//                                         FALSE for yes/no fields (S, N, SI, NO, 1, 0 typed)
// A quote inside a quoted literal is doubled. What is written without quotes is held to its
// condition (KqbCondition): comparison operands and BETWEEN bounds are literals of the field's
// type, and an expression is one condition of the user's, in parentheses when it holds an OR;
// the server's rights, the company scope and the read-only providers guard what an expression
// can reach.

#include <QList>
#include <QString>
#include <QStringList>

#include "platform/data/FieldType.h"

namespace kit {

// A field offered in the criteria dialog.
struct QbeField {
  QString name;   // the field name
  QString label;  // the caption shown, also used in messages
  data::TFieldType type = data::ftUnknown;
};

// How typed values are read.
struct QbeOptions {
  // The date format dates are typed in ("dd/mm/yyyy"); empty: "yyyy/mm/dd". ISO dates
  // (yyyy-mm-dd) are read in any case.
  QString dateFormat;
  // Text values are searched in upper case.
  bool upperCase = false;
};

// One sort key: the field, its direction and where NULLs go ("NULLS FIRST", "NULLS LAST";
// empty: the engine's default).
struct QbeSortKey {
  QString field;
  bool descending = false;
  QString nulls;
  bool operator==(const QbeSortKey&) const = default;
};

// The sort key of `field` for the direction text a saved query stores after the column:
// ASC or DESC (empty: ASC), then maybe NULLS FIRST or NULLS LAST, any letter case and
// blanks. rtl::Exception with a Spanish message naming the field for anything else, which
// would otherwise be SQL put after the ORDER BY.
QbeSortKey QbeSortKeyFor(const QString& field, const QString& direction);

// The direction text of `key` as written after its column: "ASC", "DESC NULLS LAST" ...
QString QbeDirection(const QbeSortKey& key);

// One condition: the column as written in SQL and in the saved query (alias-qualified when
// the statement names its main table with an alias), the value stored, and its SQL.
struct QbeCriterion {
  QString column;
  QString value;
  QString condition;
  bool operator==(const QbeCriterion&) const = default;
};

// The mask a date field shows until it is filled: `dateFormat` in lower case, or
// "yyyy/mm/dd" when there is none.
QString QbeDateMask(const QString& dateFormat);

// True when `value` stands for an empty field: it still holds a date mask ("yyyy/mm/dd", or
// it contains "yyyy", "/yy" or "yy/").
bool IsDateMask(const QString& value);

// The value a saved query stores for `typed` in `field`: trimmed, upper-cased for texts
// under `options.upperCase`, numbers checked, dates and comparison operands written in the
// form the condition needs. Empty when it gives no condition. rtl::EConvertError with a
// Spanish message naming the field when it cannot be a condition (a non-number for a number
// field, a date that is not one, a comparison without value, "EXPR" not at the start).
QString QbeValue(const QbeField& field, const QString& typed, const QbeOptions& options);

// The SQL condition of a stored value `value` for `column` (a field name, maybe `alias` + "."
// in front) of type `type`; empty for a date mask or an empty value. These are the rules the
// filter menu reads saved queries with, first that applies:
//   <x >x <=x >=x <>x        column + value; x must be one literal of the type
//   date, ... BETWEEN ...    column + " " + value; [NOT] BETWEEN literal AND literal
//   date                     column='value'
//   EXPR...                  the text after "EXPR": one condition, in parentheses when it
//                            holds a top-level OR (it cannot widen what the others restrict)
//   ... BETWEEN ...          as for dates
//   text with %              column like 'value'
//   text                     the column without the alias, upper-cased, ='value'
//   anything else            column=value; value must be one literal of the type (a number
//                            for number fields, TRUE or FALSE for yes/no fields)
// A quote inside a quoted value is doubled; an unquoted value that is not what the rule
// allows raises rtl::EConvertError with a Spanish message naming the column, so that no
// stored text reaches past its condition. An expression must be one condition: no ";",
// comment, parameter, unclosed quote or parenthesis, and no clause (ORDER BY, UNION ...)
// outside parentheses.
QString KqbCondition(const QString& column, data::TFieldType type, const QString& value,
                     const QString& alias = QString());

// The criterion for `typed` in `field`, written as `column`; a criterion with an empty
// condition when it gives none. Raises as QbeValue.
QbeCriterion QbeCriterionFor(const QbeField& field, const QString& column, const QString& typed,
                             const QbeOptions& options);

// "ORDER BY A ASC,B DESC" for `keys`; empty when there are none.
QString QbeOrderBy(const QList<QbeSortKey>& keys);

// The text Kquery appends for `conditions` and `keys`: " WHERE c1 AND c2 ORDER BY ...", with
// " AND " in front instead when `whereOpen` (the statement already has a WHERE clause or a
// company condition). Empty when there is neither a condition nor a key.
QString QbeExtraText(const QStringList& conditions, const QList<QbeSortKey>& keys, bool whereOpen);

// ---- statements ----

// Where `keyword` ("WHERE", "ORDER BY") stands in `sql` outside quotes, comments and
// parentheses, as a whole word (letter case ignored; blanks or comments between two words);
// -1 if nowhere. The statements of this section read `sql` with the SQL lexer, engine-neutrally
// (rtl::SqlTokens): a construct the engines read differently hides what it holds.
int FindSqlKeyword(const QString& sql, const QString& keyword);

// True when `sql` has a WHERE clause of its own (not one inside a sub-query).
bool HasWhereClause(const QString& sql);

// The alias of `mainTable` in the FROM list of `statement`, upper-cased; empty when it has
// none. The FROM list runs from the first FROM to the first WHERE or clause (GROUP BY,
// HAVING, ORDER BY, LIMIT, OFFSET, FETCH, FOR, WINDOW, UNION, INTERSECT, EXCEPT, RETURNING);
// the item whose table is `mainTable` gives the word after it ("AS" skipped). The one alias
// rule of the kit and the window.
QString MainTableAlias(const QString& statement, const QString& mainTable);

// A statement cut where its WHERE clause stands: `head` up to the WHERE keyword (or to the
// first clause after the FROM list when there is no WHERE), `where` the conditions of the
// WHERE clause without the keyword (empty when none), `tail` from the first clause after
// them on (GROUP BY, HAVING, WINDOW, ORDER BY, LIMIT, OFFSET, FETCH, FOR, UNION, INTERSECT,
// EXCEPT, RETURNING), or empty. Only keywords outside quotes, comments and parentheses count.
struct SqlStatementParts {
  QString head;
  bool hasWhere = false;
  QString where;
  QString tail;
};
SqlStatementParts SplitStatement(const QString& statement);

// `statement` put together again from `head` and `conditions` (" WHERE " + conditions when
// not empty) and `tail`, with `orderBy` ("ORDER BY ...", or empty: the tail's own stays) in
// place of the tail's own ORDER BY, or before its LIMIT, OFFSET, FETCH or FOR, or at the end.
// A "--" comment at the end of a piece gets a line end so that it swallows nothing.
QString JoinStatement(const QString& head, const QString& conditions, const QString& tail,
                      const QString& orderBy = QString());

// True when `conditions` holds an OR outside parentheses, where an " AND " put after it
// would bind only to its last term.
bool HasTopLevelOr(const QString& conditions);

// `conditions` as one term: in parentheses when it holds a top-level OR, else unchanged.
QString AsOneTerm(const QString& conditions);

// The company condition "COD_EMPR = 3", or "A.COD_EMPR = 3" with alias A; `company` must be
// a whole number (rtl::EConvertError otherwise).
QString CompanyCondition(const QString& company, const QString& alias);

// True when `company` scopes statements: not empty and not "0".
bool ScopesCompany(const QString& company);

// The statement Kquery runs: `statement` with the company condition (when `company` scopes:
// " WHERE " or, when `hasWhere`, " AND " in front) and then `extra` appended. Both go before
// the statement's own clauses (GROUP BY, ORDER BY, LIMIT, UNION ...); an ORDER BY in `extra`
// replaces the statement's. The statement's own conditions are one term (AsOneTerm) before
// anything is put after them, so that the company condition binds to all of them.
QString KqueryStatement(const QString& statement, const QString& company, const QString& alias,
                        bool hasWhere, const QString& extra);

}  // namespace kit
