/*
 * Turns a filter text into a tree of nodes and evaluates that tree against one record at a time.
 * Parse runs a recursive-descent parser that adds each distinct field name to the expression's
 * list, and the nodes keep only the index into it. Matches then walks the tree, asking the
 * caller's callback for the value at each index. Null follows SQL's three-valued logic: it travels
 * up as an unknown result, and a record whose final result is unknown is not matched. Integers
 * stay exact 64-bit values for as long as they fit and become doubles only when they must.
 */
#include "platform/data/FilterExpression.h"

#include <QHash>
#include <cmath>
#include <limits>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/IsoDateTime.h"
#include "platform/rtl/NumberConversions.h"

namespace data {

// The message is stored as UTF-8, which is what toStdString produces, so its accented letters
// survive in what().
FilterSyntaxError::FilterSyntaxError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, Add, Sub, Mul, Div };

// And, Or and Arith hold a chain of any length at one level (Arith: kids[0] op[1] kids[1]
// op[2] kids[2] ..., left to right), so a long chain is neither read nor evaluated by
// recursion.
enum class NodeKind {
  Literal,
  Field,
  Not,
  Neg,
  And,
  Or,
  Arith,
  Compare,
  IsNull,
  Like,
  In,
  Upper,
  Lower,
  Trim
};

QVariant Null() { return QVariant::fromValue(nullptr); }
// An invalid variant and one holding nullptr both count as null. A valid variant holding an empty
// QString does not: it is a text.
bool IsNullish(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }
bool IsDate(const QVariant& v) { return v.typeId() == qMetaTypeId<rtl::TDateTime>(); }
bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
// Booleans count as numbers, so TRUE equals 1 in a comparison.
bool IsNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Float:
    case QMetaType::Double:
      return true;
    default:
      return false;
  }
}

// A number as filters compute with it: an exact 64-bit integer, or a double.
struct Number {
  // Tells which of the two members below holds the value; the other stays 0.
  bool exact = true;
  qint64 i = 0;
  double d = 0;
  double Real() const { return exact ? double(i) : d; }
};
Number Exact(qint64 i) { return {true, i, 0}; }
Number Real(double d) { return {false, 0, d}; }

// Decimal digits with an optional sign: read as an integer when it fits.
bool TextToNumber(const QString& text, Number& out) {
  const QString t = text.trimmed();
  qsizetype k = t.startsWith(u'-') || t.startsWith(u'+') ? 1 : 0;
  // An empty text or a lone sign has no digits and must not take the integer path.
  bool digits = k < t.size();
  for (; digits && k < t.size(); ++k) digits = t[k] >= u'0' && t[k] <= u'9';
  bool ok = false;
  if (digits) {
    const qint64 v = t.toLongLong(&ok);
    // Digits past the 64-bit range make toLongLong fail, and the text is then read as a double
    // below.
    if (ok) return out = Exact(v), true;
  }
  double d = 0;
  if (rtl::TryStrToFloat(t, d)) return out = Real(d), true;
  d = t.toDouble(&ok);
  if (ok) out = Real(d);
  return ok;
}

// Numbers as they are, dates as their day count, texts read as numbers.
bool NumberOf(const QVariant& v, Number& out) {
  switch (v.typeId()) {
    case QMetaType::ULong:
    case QMetaType::ULongLong: {
      const quint64 u = v.toULongLong();
      // An unsigned value above 2^63-1 has no qint64 form, so it becomes a double and may be
      // rounded.
      out = u <= quint64(std::numeric_limits<qint64>::max()) ? Exact(qint64(u)) : Real(double(u));
      return true;
    }
    case QMetaType::Float:
    case QMetaType::Double:
      out = Real(v.toDouble());
      return true;
    case QMetaType::QString:
      return TextToNumber(v.toString(), out);
    default:
      // The other number types (IsNumber's list) are signed or narrower integers.
      if (IsNumber(v)) {
        out = Exact(v.toLongLong());
        return true;
      }
      if (!IsDate(v)) return false;
      out = Real(v.value<rtl::TDateTime>().Days());
      return true;
  }
}

// Gives 0 when either side is NaN, so callers test for NaN first.
int Sign(double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); }

// An integer against a double without rounding the integer; 2 when `d` is NaN.
int CompareExactToReal(qint64 i, double d) {
  // 2^63 is exact as a double, while the largest qint64 is not and would round up to it. Ruling
  // out this bound first keeps the cast below within range, since an out-of-range cast is
  // undefined.
  constexpr double kTwo63 = 9223372036854775808.0;
  if (std::isnan(d)) return 2;
  if (d >= kTwo63) return -1;
  if (d < -kTwo63) return 1;
  const qint64 whole = qint64(d);  // in range: -2^63 <= d < 2^63
  // Different whole parts decide at once; otherwise the fraction does. For 2 against 2.5 the whole
  // parts are equal and the fraction 0.5 gives -1; for -2 against -2.5 the fraction is -0.5 and
  // gives 1.
  if (i != whole) return i < whole ? -1 : 1;
  const double fraction = d - double(whole);
  return fraction > 0 ? -1 : (fraction < 0 ? 1 : 0);
}

// -1, 0, 1, or 2 when the numbers do not compare (NaN).
int CompareNumbers(const Number& x, const Number& y) {
  if (x.exact && y.exact) return x.i < y.i ? -1 : (x.i > y.i ? 1 : 0);
  if (x.exact) return CompareExactToReal(x.i, y.d);
  if (y.exact) {
    const int c = CompareExactToReal(y.i, x.d);
    // The operands were swapped, so the sign is turned round, but 2 is a marker and not an order
    // and must pass unchanged.
    return c == 2 ? 2 : -c;
  }
  if (std::isnan(x.d) || std::isnan(y.d)) return 2;
  return Sign(x.d, y.d);
}

// Reads a date literal as ISO text, then in the short date format.
bool TextToDate(const QString& text, double& days) {
  rtl::TDateTime d;
  if (!rtl::DecodeIsoDateTime(text, d) && !rtl::TryStrToDateTime(text, d)) return false;
  days = d.Days();
  return true;
}

// -1, 0, 1, or 2 when the values do not compare.
int Compare(const QVariant& a, const QVariant& b, const FilterExpression::Options& o,
            bool* prefixMatch = nullptr) {
  // One date is enough to compare both sides as day counts. A text that cannot be read as a date
  // then gives 2 rather than falling back to text order.
  if (IsDate(a) || IsDate(b)) {
    double x = 0, y = 0;
    auto days = [](const QVariant& v, double& d) {
      if (IsDate(v)) return d = v.value<rtl::TDateTime>().Days(), true;
      if (IsText(v)) return TextToDate(v.toString(), d);
      if (IsNumber(v)) return d = v.toDouble(), true;
      return false;
    };
    if (!days(a, x) || !days(b, y) || std::isnan(x) || std::isnan(y)) return 2;
    return Sign(x, y);
  }
  Number x, y;
  if (IsNumber(a) && IsNumber(b)) {
    NumberOf(a, x);
    NumberOf(b, y);
    return CompareNumbers(x, y);
  }
  // A number against a text compares as numbers when the text reads as one, so the number 10 is
  // above '9'. Two texts stay texts, and '10' sorts below '9'. When the text is no number, both
  // sides are compared as text.
  if (IsNumber(a) != IsNumber(b) && (IsText(a) || IsText(b)) && NumberOf(a, x) && NumberOf(b, y))
    return CompareNumbers(x, y);
  QString s = a.toString(), t = b.toString();
  const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  // The answer goes out through prefixMatch and the returned 0 means nothing in this case; the
  // caller must test the same conditions and read the flag instead.
  if (prefixMatch && o.partialCompare && t.endsWith(u'*')) {
    *prefixMatch = s.startsWith(QStringView(t).chopped(1), cs);
    return 0;
  }
  const int c = QString::compare(s, t, cs);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// + - * / on two integers, exact while the result fits; a double past the 64-bit range or
// for a division that does not come out whole; NULL for a division by zero.
QVariant IntegerArithmetic(Op op, qint64 x, qint64 y) {
  qint64 r = 0;
  switch (op) {
    case Op::Add:
      // The builtin returns true on overflow, and r is then the wrapped value, so the sum is
      // computed again in doubles.
      if (!__builtin_add_overflow(x, y, &r)) return r;
      return double(x) + double(y);
    case Op::Sub:
      if (!__builtin_sub_overflow(x, y, &r)) return r;
      return double(x) - double(y);
    case Op::Mul:
      if (!__builtin_mul_overflow(x, y, &r)) return r;
      return double(x) * double(y);
    default:
      if (y == 0) return Null();
      if (y == -1) {  // the one quotient that can overflow: -(-2^63)
        if (x != std::numeric_limits<qint64>::min()) return -x;
        return -double(x);
      }
      // 6 / 3 stays the integer 2, while 7 / 2 gives the double 3.5 instead of being cut to 3.
      if (x % y == 0) return x / y;
      return double(x) / double(y);
  }
}

QVariant Arithmetic(Op op, const QVariant& a, const QVariant& b) {
  // With a text on either side + joins, so '1' + 2 is "12", while '3' - 1 goes on to the numbers
  // and gives 2. A date on either side turns joining off, and the text is read as a number of
  // days.
  if (op == Op::Add && (IsText(a) || IsText(b)) && !(IsDate(a) || IsDate(b)))
    return a.toString() + b.toString();
  Number x, y;
  if (!NumberOf(a, x) || !NumberOf(b, y)) return Null();
  if (x.exact && y.exact) return IntegerArithmetic(op, x.i, y.i);
  const double p = x.Real(), q = y.Real();
  if (op == Op::Div) return q == 0 ? Null() : QVariant(p / q);
  const double r = op == Op::Add ? p + q : op == Op::Sub ? p - q : p * q;
  // Only a date on the left keeps the result a date: date + 1 is a date, 1 + date is a plain day
  // count. Division has already returned a plain number above.
  if (IsDate(a) && op != Op::Mul) return QVariant::fromValue(rtl::TDateTime(r));
  return r;
}

QVariant Negated(const QVariant& v) {
  Number n;
  if (IsNullish(v) || !NumberOf(v, n)) return Null();
  if (!n.exact) return -n.d;
  // The smallest qint64 has no positive counterpart, so its negation is given as the double 2^63.
  if (n.i == std::numeric_limits<qint64>::min()) return -double(n.i);
  return -n.i;
}

// 0 false, 1 true, 2 unknown.
int Truth(const QVariant& v) {
  if (IsNullish(v)) return 2;
  if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
  if (IsNumber(v)) return v.toDouble() != 0 ? 1 : 0;
  return 2;
}
QVariant FromTruth(int t) { return t == 2 ? Null() : QVariant(t == 1); }

// SQL LIKE with % and _ (and * as %), optionally without regard to letter case.
bool LikeMatch(QStringView text, QStringView pattern, bool caseInsensitive) {
  // Greedy matching that remembers only the last wildcard: starP is its place in the pattern and
  // starT the text position where its run ends. On a mismatch that run grows by one character and
  // matching resumes after the wildcard. For "abcbd" against "a%bd", the first b fails at c, the
  // run grows to "bc", and "bd" then matches. No recursion is needed, and the time is bounded by
  // the product of the two lengths.
  qsizetype t = 0, p = 0, starP = -1, starT = 0;
  auto same = [&](QChar a, QChar b) {
    return caseInsensitive ? a.toCaseFolded() == b.toCaseFolded() : a == b;
  };
  while (t < text.size()) {
    // The wildcards are excluded from the literal comparison, so a % or * in the pattern never
    // stands for itself, even when the text holds the same character. There is no escape
    // character.
    if (p < pattern.size() && (pattern[p] == u'_' || (pattern[p] != u'%' && pattern[p] != u'*' &&
                                                      same(pattern[p], text[t])))) {
      ++t, ++p;
    } else if (p < pattern.size() && (pattern[p] == u'%' || pattern[p] == u'*')) {
      starP = p++;
      starT = t;
    } else if (starP >= 0) {
      p = starP + 1;
      t = ++starT;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && (pattern[p] == u'%' || pattern[p] == u'*')) ++p;
  // Once the text is used up, only wildcards may remain in the pattern: "ab" matches "ab%" but not
  // "ab_", which still wants a character.
  return p == pattern.size();
}

}  // namespace

// One node of the tree, owning its operands through kids. Which members count depends on kind:
// Literal uses value, Field uses field, Compare uses op, Arith uses ops, and IsNull, Like and In
// use negate. For In, kids[0] is the value tested and the rest are the list.
struct FilterExpression::Node {
  NodeKind kind;
  Op op = Op::Eq;
  bool negate = false;
  QVariant value;
  // Index into the expression's list of field names, handed to the callback as it is.
  int field = -1;
  std::vector<std::unique_ptr<Node>> kids;
  std::vector<Op> ops;  // Arith: ops[k] joins kids[k] to what comes before; ops[0] unused

  QVariant Eval(const FieldValue& fv, const Options& o) const;
};

// Recursion goes only as deep as the parser's nesting limit lets the tree grow, because long
// chains are loops over kids. Operands are evaluated on demand, so the callback may not be asked
// for every field of the expression.
QVariant FilterExpression::Node::Eval(const FieldValue& fv, const Options& o) const {
  switch (kind) {
    case NodeKind::Literal:
      return value;
    case NodeKind::Field:
      return fv(field);
    case NodeKind::Not: {
      const int t = Truth(kids[0]->Eval(fv, o));
      // NOT of unknown stays unknown; 1 - t swaps true and false.
      return FromTruth(t == 2 ? 2 : 1 - t);
    }
    case NodeKind::Neg:
      return Negated(kids[0]->Eval(fv, o));
    case NodeKind::And:
    case NodeKind::Or: {
      // SQL's three values: one false decides an AND, one true an OR; else unknown wins.
      const int decisive = kind == NodeKind::And ? 0 : 1;
      bool unknown = false;
      for (const auto& kid : kids) {
        const int t = Truth(kid->Eval(fv, o));
        // Stops at the first deciding operand, even after an unknown one: NULL AND FALSE is false,
        // while NULL AND TRUE is unknown.
        if (t == decisive) return decisive == 1;
        unknown = unknown || t == 2;
      }
      return unknown ? Null() : QVariant(decisive == 0);
    }
    case NodeKind::Arith: {
      QVariant result = kids[0]->Eval(fv, o);
      for (size_t k = 1; k < kids.size() && !IsNullish(result); ++k) {
        const QVariant next = kids[k]->Eval(fv, o);
        if (IsNullish(next)) return Null();
        // Must agree with the joining rule in Arithmetic. A date is left to Arithmetic, which does
        // not join it. Since result is known to hold a QString, the cast below is valid.
        if (ops[k] == Op::Add && IsText(result) && !IsDate(next)) {
          // Joins in place, so a long chain of texts takes time in proportion to its length.
          static_cast<QString*>(result.data())->append(next.toString());
          continue;
        }
        // Working left to right decides where joining starts: 1 + 2 + 'a' gives "3a", but 'a' + 1
        // + 2 gives "a12".
        result = Arithmetic(ops[k], result, next);
      }
      return IsNullish(result) ? Null() : result;
    }
    case NodeKind::Upper:
    case NodeKind::Lower:
    case NodeKind::Trim: {
      const QVariant v = kids[0]->Eval(fv, o);
      if (IsNullish(v)) return Null();
      const QString s = v.toString();
      return kind == NodeKind::Upper   ? s.toUpper()
             : kind == NodeKind::Lower ? s.toLower()
                                       : s.trimmed();
    }
    case NodeKind::IsNull: {
      const bool isNull = IsNullish(kids[0]->Eval(fv, o));
      // The one test that turns a null operand into a definite answer; it never returns null
      // itself.
      return isNull != negate;
    }
    case NodeKind::Like: {
      const QVariant v = kids[0]->Eval(fv, o), pat = kids[1]->Eval(fv, o);
      if (IsNullish(v) || IsNullish(pat)) return Null();
      return LikeMatch(v.toString(), pat.toString(), o.caseInsensitive) != negate;
    }
    case NodeKind::In: {
      const QVariant v = kids[0]->Eval(fv, o);
      if (IsNullish(v)) return Null();
      bool unknown = false;
      for (size_t i = 1; i < kids.size(); ++i) {
        const QVariant item = kids[i]->Eval(fv, o);
        if (IsNullish(item)) {
          // A null item might have been equal, so the search goes on but can no longer end in a
          // definite "not found": 5 NOT IN (1, NULL) is unknown, while 5 IN (NULL, 5) is still
          // true.
          unknown = true;
          continue;
        }
        // No prefix flag is passed, so a trailing * in a list item is an ordinary character.
        // Values that do not compare (2) count as different.
        if (Compare(v, item, o) == 0) return !negate;
      }
      return unknown ? Null() : QVariant(negate);
    }
    case NodeKind::Compare:
      break;
  }
  const QVariant a = kids[0]->Eval(fv, o), b = kids[1]->Eval(fv, o);
  if (IsNullish(a) || IsNullish(b)) return Null();
  bool prefix = false;
  const bool wantsPrefix =
      (op == Op::Eq || op == Op::Ne) && IsText(b) && !IsNumber(a) && !IsDate(a);
  const int c = Compare(a, b, o, wantsPrefix ? &prefix : nullptr);
  // Mirrors the condition under which Compare fills the flag, and must be tested before c, which
  // is only a placeholder 0 then. With partialCompare on, 'Madrid' = 'Mad*' is true and 'Madrid'
  // <> 'Mad*' is false.
  if (wantsPrefix && o.partialCompare && b.toString().endsWith(u'*'))
    return op == Op::Eq ? prefix : !prefix;
  // Without this test a marker of 2 would pass as "greater than" and make <>, > and >= true for
  // values that cannot be compared.
  if (c == 2) return Null();
  switch (op) {
    case Op::Eq:
      return c == 0;
    case Op::Ne:
      return c != 0;
    case Op::Lt:
      return c < 0;
    case Op::Gt:
      return c > 0;
    case Op::Le:
      return c <= 0;
    case Op::Ge:
      return c >= 0;
    default:
      return Null();
  }
}

namespace {

enum class Tok { End, Ident, Number, String, LParen, RParen, Comma, Op };

// Identifiers and operators are carried in text, numbers and strings in value. An identifier has a
// value only when it was written in brackets.
struct Token {
  Tok kind = Tok::End;
  QString text;
  QVariant value;
  qsizetype pos = 0;
};

// Recursive-descent parser holding one token ahead in tok_; each Parse method starts on its first
// token and leaves tok_ on the one after its part. From loosest to tightest the levels are OR,
// AND, NOT, comparison, sum, product, sign. It keeps references to the text and the field list, so
// both must outlive it.
class Parser {
 public:
  Parser(const QString& text, QStringList& fields) : s_(text), fields_(fields) { Advance(); }

  std::unique_ptr<FilterExpression::Node> ParseAll() {
    auto n = ParseOr();
    // Anything left over is an error, so "a = 1 b" is refused and not silently cut after the 1.
    if (tok_.kind != Tok::End) Fail(QStringLiteral("se esperaba el fin de la expresión"));
    return n;
  }

 private:
  using NodePtr = std::unique_ptr<FilterExpression::Node>;

  // One level of nesting while it is read; refuses the level past the deepest allowed.
  class Nesting {
   public:
    explicit Nesting(Parser& parser) : parser_(parser) {
      // The test comes before the increment because a constructor that throws never has its
      // destructor run, and the count would stay one too high.
      if (parser_.depth_ == FilterExpression::kMaxNesting) {
        parser_.Fail(QStringLiteral("la expresión anida más de %1 niveles de paréntesis, NOT, "
                                    "signos o funciones")
                         .arg(FilterExpression::kMaxNesting));
      }
      ++parser_.depth_;
    }
    ~Nesting() { --parser_.depth_; }
    Nesting(const Nesting&) = delete;
    Nesting& operator=(const Nesting&) = delete;

   private:
    Parser& parser_;
  };

  [[noreturn]] void Fail(const QString& what) const {
    // Reports the start of the current token, counted from 1. Advance sets pos before reading, so
    // an unclosed text is reported at its opening quote.
    throw FilterSyntaxError(
        QStringLiteral("%1 en la posición %2").arg(what, QString::number(tok_.pos + 1)));
  }

  bool IsKeyword(const char* word) const {
    return tok_.kind == Tok::Ident && !tok_.value.isValid() &&
           tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool IsOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == QLatin1String(op); }

  void Advance() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
    // Clearing the whole token matters: a value left from the previous one would make IsKeyword
    // take the next word for a bracketed name.
    tok_ = Token{};
    tok_.pos = i_;
    if (i_ >= s_.size()) return;
    const QChar c = s_[i_];
    if (c == u'(' || c == u')' || c == u',') {
      tok_.kind = c == u'(' ? Tok::LParen : c == u')' ? Tok::RParen : Tok::Comma;
      ++i_;
      return;
    }
    if (c == u'\'' || c == u'"') {
      const QChar quote = c;
      QString text;
      ++i_;
      for (;;) {
        if (i_ >= s_.size()) Fail(QStringLiteral("texto sin cerrar"));
        if (s_[i_] == quote) {
          // A doubled quote inside a text stands for one: 'a''b' gives a'b. The other kind of
          // quote needs no doubling.
          if (i_ + 1 < s_.size() && s_[i_ + 1] == quote) {
            text += quote;
            i_ += 2;
            continue;
          }
          ++i_;
          break;
        }
        text += s_[i_++];
      }
      tok_.kind = Tok::String;
      tok_.value = text;
      return;
    }
    if (c.isDigit() || (c == u'.' && i_ + 1 < s_.size() && s_[i_ + 1].isDigit())) {
      const qsizetype start = i_;
      bool real = false;
      while (i_ < s_.size() && (s_[i_].isDigit() || s_[i_] == u'.')) {
        if (s_[i_] == u'.') real = true;
        ++i_;
      }
      if (i_ < s_.size() && (s_[i_] == u'e' || s_[i_] == u'E')) {
        real = true;
        ++i_;
        if (i_ < s_.size() && (s_[i_] == u'+' || s_[i_] == u'-')) ++i_;
        while (i_ < s_.size() && s_[i_].isDigit()) ++i_;
      }
      const QString text = s_.mid(start, i_ - start);
      bool ok = false;
      tok_.kind = Tok::Number;
      if (!real) {
        const qint64 v = text.toLongLong(&ok);
        if (ok) tok_.value = v;
      }
      // Reached by numbers with a point or exponent, and by integers too large for 64 bits, such
      // as 9223372036854775808, which continue as doubles.
      if (!ok) {
        const double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) Fail(QStringLiteral("número no válido"));
        tok_.value = d;
      }
      return;
    }
    if (c == u'[') {
      // The name runs to the first closing bracket, so it may hold spaces but not a ']' itself.
      const qsizetype end = s_.indexOf(u']', i_ + 1);
      if (end < 0) Fail(QStringLiteral("nombre de campo sin cerrar"));
      tok_.kind = Tok::Ident;
      tok_.text = s_.mid(i_ + 1, end - i_ - 1);
      tok_.value = true;  // bracketed: never a keyword
      i_ = end + 1;
      return;
    }
    if (c.isLetter() || c == u'_') {
      const qsizetype start = i_;
      // A point is part of the name, so "a.b" is one field name.
      while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'$' ||
                                s_[i_] == u'#' || s_[i_] == u'.'))
        ++i_;
      tok_.kind = Tok::Ident;
      tok_.text = s_.mid(start, i_ - start);
      return;
    }
    // The two-character operators come first; otherwise "<=" would be read as "<" followed by "=".
    static const char* const kOps[] = {"<>", "!=", "<=", ">=", "=", "<", ">", "+", "-", "*", "/"};
    for (const char* op : kOps) {
      const QLatin1String l(op);
      if (QStringView(s_).mid(i_).startsWith(l)) {
        tok_.kind = Tok::Op;
        tok_.text = l;
        i_ += l.size();
        return;
      }
    }
    Fail(QStringLiteral("carácter inesperado '%1'").arg(c));
  }

  static NodePtr Make(NodeKind kind) {
    auto n = std::make_unique<FilterExpression::Node>();
    n->kind = kind;
    return n;
  }
  static NodePtr Binary(NodeKind kind, Op op, NodePtr a, NodePtr b) {
    auto n = Make(kind);
    n->op = op;
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }

  // `first` followed by every `word` and operand, as one And or Or node (or `first` alone).
  template <typename Operand>
  NodePtr Chain(NodeKind kind, const char* word, NodePtr first, Operand operand) {
    // A lone operand is returned unwrapped, so it keeps its own value instead of being turned into
    // a truth value, as a sum inside parentheses needs.
    if (!IsKeyword(word)) return first;
    auto n = Make(kind);
    n->kids.push_back(std::move(first));
    while (IsKeyword(word)) {
      Advance();
      n->kids.push_back(operand());
    }
    return n;
  }
  // `first` followed by every operator of `ops` and operand, as one Arith node.
  template <typename Operand>
  NodePtr ArithChain(const std::pair<const char*, Op> (&ops)[2], NodePtr first, Operand operand) {
    auto next = [&](Op& op) {
      for (const auto& [text, o] : ops)
        if (IsOp(text)) return op = o, true;
      return false;
    };
    Op op;
    if (!next(op)) return first;
    auto n = Make(NodeKind::Arith);
    n->kids.push_back(std::move(first));
    // Fills the unused ops[0] so that ops and kids share indexes: a - b + c gives kids a, b, c
    // with '-' at 1 and '+' at 2.
    n->ops.push_back(op);
    do {
      Advance();
      // Stored before next(op) in the loop condition overwrites it with the following operator.
      n->ops.push_back(op);
      n->kids.push_back(operand());
    } while (next(op));
    return n;
  }

  NodePtr ParseOr() {
    return Chain(NodeKind::Or, "OR", ParseAnd(), [&] { return ParseAnd(); });
  }
  NodePtr ParseAnd() {
    return Chain(NodeKind::And, "AND", ParseNot(), [&] { return ParseNot(); });
  }
  NodePtr ParseNot() {
    // NOT takes in the whole comparison after it, so NOT a = 1 means NOT (a = 1). Each repeated
    // NOT is a recursive call and so counts as a nesting level.
    if (IsKeyword("NOT")) {
      const Nesting nesting(*this);
      Advance();
      auto n = Make(NodeKind::Not);
      n->kids.push_back(ParseNot());
      return n;
    }
    return ParseComparison();
  }
  // Reads at most one comparison and does not loop, so in "a = b = c" the second '=' is left over
  // and ends in an error.
  NodePtr ParseComparison() {
    auto left = ParseSum();
    if (IsKeyword("IS")) {
      Advance();
      auto n = Make(NodeKind::IsNull);
      if (IsKeyword("NOT")) {
        n->negate = true;
        Advance();
      }
      if (!IsKeyword("NULL")) Fail(QStringLiteral("se esperaba NULL"));
      Advance();
      n->kids.push_back(std::move(left));
      return n;
    }
    bool negate = false;
    if (IsKeyword("NOT")) {
      negate = true;
      Advance();
      // A NOT after an operand can only belong to LIKE or IN; the prefix NOT was already handled
      // in ParseNot.
      if (!IsKeyword("LIKE") && !IsKeyword("IN")) Fail(QStringLiteral("se esperaba LIKE o IN"));
    }
    if (IsKeyword("LIKE")) {
      Advance();
      auto n = Make(NodeKind::Like);
      n->negate = negate;
      n->kids.push_back(std::move(left));
      n->kids.push_back(ParseSum());
      return n;
    }
    if (IsKeyword("IN")) {
      Advance();
      if (tok_.kind != Tok::LParen) Fail(QStringLiteral("se esperaba '('"));
      Advance();
      auto n = Make(NodeKind::In);
      n->negate = negate;
      n->kids.push_back(std::move(left));
      for (;;) {
        // Items are full sums, not just literals. At least one is required, since "IN ()" fails
        // here on the closing parenthesis.
        n->kids.push_back(ParseSum());
        if (tok_.kind == Tok::Comma) {
          Advance();
          continue;
        }
        if (tok_.kind != Tok::RParen) Fail(QStringLiteral("se esperaba ')'"));
        Advance();
        break;
      }
      return n;
    }
    static const std::pair<const char*, Op> kCmp[] = {{"=", Op::Eq}, {"<>", Op::Ne}, {"!=", Op::Ne},
                                                      {"<", Op::Lt}, {">", Op::Gt},  {"<=", Op::Le},
                                                      {">=", Op::Ge}};
    for (const auto& [text, op] : kCmp) {
      if (IsOp(text)) {
        Advance();
        return Binary(NodeKind::Compare, op, std::move(left), ParseSum());
      }
    }
    return left;
  }
  NodePtr ParseSum() {
    static const std::pair<const char*, Op> kOps[] = {{"+", Op::Add}, {"-", Op::Sub}};
    return ArithChain(kOps, ParseProduct(), [&] { return ParseProduct(); });
  }
  NodePtr ParseProduct() {
    static const std::pair<const char*, Op> kOps[] = {{"*", Op::Mul}, {"/", Op::Div}};
    return ArithChain(kOps, ParseUnary(), [&] { return ParseUnary(); });
  }
  NodePtr ParseUnary() {
    if (IsOp("-")) {
      const Nesting nesting(*this);
      Advance();
      auto n = Make(NodeKind::Neg);
      n->kids.push_back(ParseUnary());
      return n;
    }
    // A plus changes nothing and must stand directly before a value: -+5 is read, +-5 is refused.
    if (IsOp("+")) Advance();
    return ParsePrimary();
  }
  NodePtr ParsePrimary() {
    switch (tok_.kind) {
      case Tok::LParen: {
        const Nesting nesting(*this);
        Advance();
        // Starts again at the loosest level, so parentheses may hold a whole condition as well as
        // a sum.
        auto n = ParseOr();
        if (tok_.kind != Tok::RParen) Fail(QStringLiteral("se esperaba ')'"));
        Advance();
        return n;
      }
      case Tok::Number:
      case Tok::String: {
        auto n = Make(NodeKind::Literal);
        n->value = tok_.value;
        Advance();
        return n;
      }
      case Tok::Ident: {
        // Taken along with the name before any Advance, which replaces tok_.
        const bool bracketed = tok_.value.isValid();
        const QString name = tok_.text;
        if (!bracketed) {
          if (IsKeyword("NULL") || IsKeyword("TRUE") || IsKeyword("FALSE")) {
            auto n = Make(NodeKind::Literal);
            n->value = IsKeyword("NULL") ? Null() : QVariant(IsKeyword("TRUE"));
            Advance();
            return n;
          }
          static const std::pair<const char*, NodeKind> kFuncs[] = {
              {"UPPER", NodeKind::Upper}, {"LOWER", NodeKind::Lower}, {"TRIM", NodeKind::Trim}};
          for (const auto& [fname, kind] : kFuncs) {
            if (IsKeyword(fname)) {
              // A function name counts as one only when '(' follows, which takes a token of
              // lookahead. Without it, position and token are put back and the word is read as a
              // field, so UPPER = 'X' tests a field called UPPER.
              const qsizetype save = i_;
              const Token saveTok = tok_;
              Advance();
              if (tok_.kind == Tok::LParen) {
                const Nesting nesting(*this);
                Advance();
                auto n = Make(kind);
                n->kids.push_back(ParseOr());
                if (tok_.kind != Tok::RParen) Fail(QStringLiteral("se esperaba ')'"));
                Advance();
                return n;
              }
              i_ = save;
              tok_ = saveTok;
            }
          }
          // A field with one of these names has to be written in brackets, as in [IN].
          for (const char* kw : {"AND", "OR", "NOT", "IS", "LIKE", "IN"})
            if (IsKeyword(kw)) Fail(QStringLiteral("se esperaba un valor"));
        }
        auto n = Make(NodeKind::Field);
        n->field = FieldIndex(name);
        Advance();
        return n;
      }
      case Tok::End:
        Fail(QStringLiteral("expresión incompleta"));
      default:
        Fail(QStringLiteral("se esperaba un valor"));
    }
  }

  // The index of field `name` in the fields read, without regard to letter case.
  int FieldIndex(const QString& name) {
    // Each name is listed once, under its first spelling: in "Age > 1 AND AGE < 5" both uses get
    // the same index.
    const QString key = name.toCaseFolded();
    if (const auto it = fieldIndex_.constFind(key); it != fieldIndex_.constEnd()) return *it;
    fieldIndex_.insert(key, int(fields_.size()));
    fields_.append(name);
    return int(fields_.size()) - 1;
  }

  const QString& s_;
  QStringList& fields_;
  QHash<QString, int> fieldIndex_;
  // Offset just past tok_, where the next Advance starts reading.
  qsizetype i_ = 0;
  int depth_ = 0;
  Token tok_;
};

}  // namespace

FilterExpression::FilterExpression() = default;
// Defined after Node, because deleting the tree needs its complete type.
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::Parse(const QString& text) {
  std::unique_ptr<FilterExpression> e(new FilterExpression);
  // The parser fills the new expression's own field list while it reads. If it throws
  // FilterSyntaxError, the unique_ptr frees the half-built expression and the caller gets none.
  Parser parser(text, e->fields_);
  e->root_ = parser.ParseAll();
  return e;
}

// A bare number counts as true when it is not 0. Null, text and date results do not match, so an
// unknown condition leaves the record out.
bool FilterExpression::Matches(const FieldValue& value, const Options& options) const {
  const QVariant r = root_->Eval(value, options);
  if (r.typeId() == QMetaType::Bool) return r.toBool();
  if (IsNumber(r)) return r.toDouble() != 0;
  return false;
}

}  // namespace data
