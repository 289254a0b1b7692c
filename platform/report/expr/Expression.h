#pragma once
// The expressions inside a memo's "[...]": parsed once into a tree, evaluated for every row
// against an ExpressionContext that answers fields, names and calls.
//
// Grammar (Pascal's precedence, lowest first):
//   relation  = sum [("=" | "<>" | "<" | ">" | "<=" | ">=") sum]
//   sum       = term {("+" | "-" | "or" | "xor") term}
//   term      = factor {("*" | "/" | "div" | "mod" | "and") factor}
//   factor    = ["-" | "+" | "not"] primary
//   primary   = number | 'text' (a doubled quote is a quote) | "(" relation ")"
//             | "<" DataSet "." "FIELD" ">"  | DataSet "." "FIELD"       (a field)
//             | "<" name ">" | name                                  (a variable or system name)
//             | name "(" [relation {"," relation}] ")"               (a call)
// A name may end in "#" (PAGE#, TOTALPAGES#, LINE#). Keywords and names ignore letter case.
// "+" joins texts when either side is text. A database NULL reads as 0 or "" in arithmetic.
//
// SplitMemoText cuts a memo's text into literal parts and expressions; FormatValue writes a
// value as a memo shows it. Errors are EExpressionError with a Spanish message; a text
// nested or chained so deeply that evaluating it could exhaust the stack does not parse, and
// a whole-number operation (div, mod, Round ...) on a value beyond 64 bits is an error.

#include <QList>
#include <QString>
#include <QVariant>
#include <memory>
#include <vector>

#include "platform/rtl/Exceptions.h"

namespace report {

class EExpressionError : public rtl::Exception {
 public:
  using rtl::Exception::Exception;
  const char* ClassName() const noexcept override { return "EExpressionError"; }
};

struct ExprNode {
  enum Kind { Literal, Field, Name, Call, Unary, Binary };
  Kind kind = Literal;
  QVariant value;    // Literal
  QString dataSet;   // Field
  QString name;      // Field: the field; Name, Call: the name; Unary, Binary: the operator
  std::vector<std::unique_ptr<ExprNode>> args;  // Call arguments, Unary / Binary operands
  int height = 1;    // levels from here to the deepest leaf (the parser caps it)
};

class ExpressionContext {
 public:
  virtual ~ExpressionContext() = default;
  // The value of field `field` of dataset `dataSet` in the row being printed.
  virtual QVariant FieldValue(const QString& dataSet, const QString& field) = 0;
  // A variable or a system name (PAGE#, DATE, LINE# ...).
  virtual QVariant NameValue(const QString& name) = 0;
  // An aggregate call (SUM, COUNT, AVG, MIN, MAX): its value now.
  virtual QVariant AggregateValue(const ExprNode& call) = 0;
  // A function that is neither built in nor an aggregate (a user function).
  virtual QVariant CallFunction(const QString& name, const QVariantList& args) = 0;
};

class Expression {
 public:
  // Parses `text`; EExpressionError when it does not parse.
  static Expression Parse(const QString& text);

  Expression();
  Expression(Expression&&) noexcept;
  Expression& operator=(Expression&&) noexcept;
  ~Expression();

  const QString& Text() const { return text_; }
  const ExprNode& Root() const { return *root_; }
  // Evaluates the tree; EExpressionError when a name, field or function is unknown or an
  // operation does not apply.
  QVariant Evaluate(ExpressionContext& context) const;

  // Whether `name` is an aggregate the engine computes over a band.
  static bool IsAggregate(const QString& name);
  // Every aggregate call in `node`, outermost first.
  static void CollectAggregates(const ExprNode& node, std::vector<const ExprNode*>& out);
  // Evaluates `node` (a sub-tree of some expression).
  static QVariant EvaluateNode(const ExprNode& node, ExpressionContext& context);

 private:
  QString text_;
  std::unique_ptr<ExprNode> root_;
};

// One piece of a memo's text: literal text, or an expression (without its brackets).
struct MemoPart {
  bool expression = false;
  QString text;
};
// Cuts `text` at "[" and the matching "]" (brackets inside quoted text do not count); an
// unclosed "[" is EExpressionError.
QList<MemoPart> SplitMemoText(const QString& text);

// The text of a value as a memo writes it: numbers as FloatToStr, dates as DateToStr
// (a time part with DateTimeToStr), booleans "True"/"False", NULL as "".
QString ValueText(const QVariant& value);
// Whether `value` holds a number (not NULL, not text).
bool IsNumber(const QVariant& value);

// A piece of a design or of a value as a message quotes it: `text` itself, or its first
// `length` - 1 characters and "…", so that one message stays readable.
QString Excerpt(const QString& text, qsizetype length = 80);

}  // namespace report
