#pragma once
// Client-side filter expressions of a dataset's Filter property:
//   comparisons  = <> < > <= >=  between fields, literals and expressions
//   LIKE 'pattern' (% any text, _ one character; * also any text), IN (v1, v2, ...)
//   IS NULL, IS NOT NULL, AND, OR, NOT, parentheses, + - * / (+ also joins texts)
//   UPPER(x), LOWER(x), TRIM(x)
//   literals: numbers, 'text' ('' is a quote), NULL, TRUE, FALSE; field names plain or [in
//   brackets]
// A text literal ending in * matches by prefix with = and <> (unless partial compare is off).
// Comparisons with NULL are unknown, as in SQL: the row is left out, and NOT keeps it unknown.
// Dates compare with date literals written as ISO text (rtl/IsoDateTime.h) or in the short
// date format.
// Numbers: integers stay exact 64-bit integers through comparisons and + - *, also beside a
// double (2^53 + 1 > 2^53); a result past the 64-bit range becomes the nearest double, as
// does a division that does not come out whole; a division by zero is NULL.
// Any text gives an expression or FilterSyntaxError. Parentheses, NOT, unary minus and
// function calls nest at most kMaxNesting deep, so neither reading nor evaluating runs deep;
// a long chain of AND, OR or arithmetic at one level (hundreds of ORs) has no limit.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>

namespace data {

// A filter text that does not parse; the message says where.
class FilterSyntaxError : public std::runtime_error {
 public:
  explicit FilterSyntaxError(const QString& message);
  QString Message() const { return QString::fromUtf8(what()); }
};

class FilterExpression {
 public:
  // The deepest nesting of parentheses, NOT, unary minus and function calls read.
  static constexpr int kMaxNesting = 100;
  struct Options {
    bool caseInsensitive = false;
    bool partialCompare = true;
  };
  // The value of field `index` (an index into FieldNames()) for the row being tested.
  using FieldValue = std::function<QVariant(int index)>;

  // Parses `text`; FilterSyntaxError when it is not an expression.
  static std::unique_ptr<FilterExpression> Parse(const QString& text);
  ~FilterExpression();

  // Field names the expression reads, each once, in order of first use.
  const QStringList& FieldNames() const { return fields_; }
  // True when the row passes (an unknown result does not pass).
  bool Matches(const FieldValue& value, const Options& options) const;

  struct Node;

 private:
  FilterExpression();
  std::unique_ptr<Node> root_;
  QStringList fields_;
};

}  // namespace data
