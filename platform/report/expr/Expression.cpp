/*
 * Turns the text of a report expression into a tree of ExprNode and computes its value against an
 * ExpressionContext, which supplies fields, names, aggregates and any function not built in here.
 * Expression::Parse runs a Parser once over the text; Evaluate then walks the finished tree
 * through EvaluateNode without changing it, so one parsed expression can be evaluated repeatedly.
 * The value helpers (Number, Whole, Truth, Compare, ValueText) settle how nulls, texts, dates and
 * booleans mix, and operators and built-in functions both go through them. Errors raised here are
 * thrown as EExpressionError with a message in Spanish. SplitMemoText works apart from the parser:
 * it cuts a memo into literal and bracketed parts and parses neither.
 */
#include "platform/report/expr/Expression.h"

#include <algorithm>
#include <cmath>

#include "platform/rtl/DateTime.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/FormatFloat.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/Variants.h"

namespace report {

namespace {

// Nesting deeper than this is refused: a hostile design must not exhaust the stack.
constexpr int kMaxDepth = 128;
// A tree taller than this is refused too: a long chain of operators ("1+1+...+1") nests
// without brackets, and evaluating or freeing it recurses once per level.
constexpr int kMaxHeight = 1000;

using NodePtr = std::unique_ptr<ExprNode>;

// Being noreturn lets a function such as EvalBinary end in a call to it without a return value.
[[noreturn]] void Fail(const QString& message) { throw EExpressionError(message); }

// What the name holds depends on the kind: the operator, the field, the called function or the
// plain name. The height keeps its default, so a node that gets children must set its own.
NodePtr MakeNode(ExprNode::Kind kind, const QString& name = {}) {
  auto n = std::make_unique<ExprNode>();
  n->kind = kind;
  n->name = name;
  return n;
}

// Letters are Unicode ones, so accented names work. Digits count too, but Primary tests for a
// number first, so an unbracketed name cannot begin with one.
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'#'; }

// Recursive descent, from the loosest binding to the tightest: Relation, Sum, Term, Factor,
// Primary. Each method starts at p_ and leaves it just after what it consumed.
class Parser {
 public:
  explicit Parser(const QString& text) : s_(text) {}

  NodePtr ParseAll() {
    NodePtr root = Relation();
    Blank();
    // Text left over is an error, which also catches chained comparisons: in "1 < 2 < 3" Relation
    // takes one operator and the second "<" is still there.
    if (p_ < s_.size())
      Fail(QStringLiteral("Se esperaba el fin de la expresión en «%1»").arg(s_.mid(p_, 20)));
    return root;
  }

 private:
  void Blank() {
    while (p_ < s_.size() && s_[p_].isSpace()) ++p_;
  }
  bool AtEnd() {
    Blank();
    return p_ >= s_.size();
  }
  // Skips blanks by moving p_ itself, so after a match a caller can step over the character with a
  // plain ++p_. Past the end it gives a null QChar, which matches no symbol.
  QChar Peek(int ahead = 0) {
    Blank();
    return p_ + ahead < s_.size() ? s_[p_ + ahead] : QChar();
  }
  // On failure only blanks have been consumed, so callers can try one symbol after another from
  // the same place.
  bool Take(QStringView symbol) {
    Blank();
    if (s_.mid(p_, symbol.size()) == symbol) {
      p_ += symbol.size();
      return true;
    }
    return false;
  }
  // A keyword operator (and, or, div ...) as a whole word.
  bool TakeWord(QStringView word) {
    Blank();
    const qsizetype end = p_ + word.size();
    if (end > s_.size()) return false;
    if (s_.mid(p_, word.size()).compare(word, Qt::CaseInsensitive) != 0) return false;
    // Without this test "order" would be read as the operator "or" followed by "der".
    if (end < s_.size() && IsNameChar(s_[end])) return false;
    p_ = end;
    return true;
  }
  // Take has already skipped the blanks, so the position in the message, counted from 1, is that
  // of the character found instead of the symbol.
  void Expect(QStringView symbol) {
    if (!Take(symbol))
      Fail(QStringLiteral("Se esperaba «%1» en la posición %2").arg(symbol).arg(p_ + 1));
  }
  // Counts a level of recursion for as long as the guard lives; the destructor gives it back on
  // every way out of the guarded method.
  struct Depth {
    explicit Depth(int& d) : d_(d) {
      if (++d_ > kMaxDepth) Fail(QStringLiteral("La expresión está anidada demasiado"));
    }
    ~Depth() { --d_; }
    int& d_;
  };

  // Takes ownership of both operands. The operator is passed in lower case however the text spells
  // it ("AND" arrives as "and"), because EvalBinary compares it exactly.
  NodePtr Binary(const QString& op, NodePtr a, NodePtr b) {
    NodePtr n = MakeNode(ExprNode::Binary, op);
    n->height = std::max(a->height, b->height) + 1;
    if (n->height > kMaxHeight) Fail(QStringLiteral("La expresión es demasiado larga"));
    n->args.push_back(std::move(a));
    n->args.push_back(std::move(b));
    return n;
  }

  NodePtr Relation() {
    Depth guard(depth_);
    NodePtr left = Sum();
    // The two-character operators must come first: if "<" were tried before "<=", it would match
    // and leave the "=" for Sum to fail on.
    for (const char* op : {"<>", "<=", ">=", "=", "<", ">"}) {
      const QString o = QString::fromLatin1(op);
      if (Take(o)) return Binary(o, std::move(left), Sum());
    }
    return left;
  }

  // Loops rather than recurses, so operators group to the left: 10 - 3 - 2 becomes (10 - 3) - 2 =
  // 5. The "or" and "xor" operators bind as tightly as "+", and so more tightly than a comparison.
  NodePtr Sum() {
    NodePtr left = Term();
    for (;;) {
      if (Take(u"+"))
        left = Binary(QStringLiteral("+"), std::move(left), Term());
      else if (Take(u"-"))
        left = Binary(QStringLiteral("-"), std::move(left), Term());
      else if (TakeWord(u"or"))
        left = Binary(QStringLiteral("or"), std::move(left), Term());
      else if (TakeWord(u"xor"))
        left = Binary(QStringLiteral("xor"), std::move(left), Term());
      else
        return left;
    }
  }

  // "and" has the precedence of "*", so comparisons joined by it need brackets: "a = 1 and b = 2"
  // groups as a = (1 and b) and then fails on the second "=", while "(a = 1) and (b = 2)" parses.
  NodePtr Term() {
    NodePtr left = Factor();
    for (;;) {
      if (Take(u"*"))
        left = Binary(QStringLiteral("*"), std::move(left), Factor());
      else if (Take(u"/"))
        left = Binary(QStringLiteral("/"), std::move(left), Factor());
      else if (TakeWord(u"div"))
        left = Binary(QStringLiteral("div"), std::move(left), Factor());
      else if (TakeWord(u"mod"))
        left = Binary(QStringLiteral("mod"), std::move(left), Factor());
      else if (TakeWord(u"and"))
        left = Binary(QStringLiteral("and"), std::move(left), Factor());
      else
        return left;
    }
  }

  // A sign or "not" applies only to the factor after it: "-2 * 3" is (-2) * 3 and "not a = b" is
  // (not a) = b. It calls itself for the operand, so prefixes can be stacked, as in "not -x".
  NodePtr Factor() {
    Depth guard(depth_);
    for (const char* op : {"-", "+"}) {
      if (Take(QString::fromLatin1(op))) {
        NodePtr n = MakeNode(ExprNode::Unary, QString::fromLatin1(op));
        n->args.push_back(Factor());
        // No check against kMaxHeight is needed here: each prefix also uses up a level of Depth,
        // so prefixes can add only a bounded number of levels.
        n->height = n->args.back()->height + 1;
        return n;
      }
    }
    if (TakeWord(u"not")) {
      NodePtr n = MakeNode(ExprNode::Unary, QStringLiteral("not"));
      n->args.push_back(Factor());
      n->height = n->args.back()->height + 1;
      return n;
    }
    return Primary();
  }

  QString Quoted(QChar quote) {
    // p_ is on the opening quote.
    ++p_;
    QString out;
    for (;;) {
      if (p_ >= s_.size()) Fail(QStringLiteral("Falta cerrar un texto entre comillas"));
      const QChar c = s_[p_++];
      if (c == quote) {
        // A doubled quote stands for one quote inside the text: 'it''s' gives it's. The other kind
        // of quote needs no doubling.
        if (p_ < s_.size() && s_[p_] == quote) {
          out += quote;
          ++p_;
          continue;
        }
        return out;
      }
      out += c;
    }
  }

  QString Name() {
    Blank();
    const qsizetype start = p_;
    while (p_ < s_.size() && IsNameChar(s_[p_])) ++p_;
    return s_.mid(start, p_ - start);
  }

  // `<...>`: a field "DataSet."FIELD"" or a name.
  NodePtr Bracketed() {
    // Primary has already stepped over the "<". A ">" between double quotes does not close the
    // reference, so a field written as "A>B" is read whole.
    const qsizetype start = p_;
    bool quoted = false;
    while (p_ < s_.size() && (quoted || s_[p_] != u'>')) {
      if (s_[p_] == u'"') quoted = !quoted;
      ++p_;
    }
    if (p_ >= s_.size()) Fail(QStringLiteral("Falta cerrar «<» con «>»"));
    const QString inner = s_.mid(start, p_ - start).trimmed();
    ++p_;
    return Reference(inner);
  }

  static NodePtr Reference(const QString& inner) {
    // The first dot parts dataset from field, so later dots stay in the field name. With no dot,
    // or with one in first place, the whole text is taken as a name.
    const qsizetype dot = inner.indexOf(u'.');
    if (dot > 0) {
      QString field = inner.mid(dot + 1).trimmed();
      if (field.size() >= 2 && field.startsWith(u'"') && field.endsWith(u'"'))
        field = field.mid(1, field.size() - 2);
      NodePtr n = MakeNode(ExprNode::Field, field);
      n->dataSet = inner.left(dot).trimmed();
      return n;
    }
    if (inner.isEmpty()) Fail(QStringLiteral("Falta un nombre entre «<» y «>»"));
    return MakeNode(ExprNode::Name, inner);
  }

  NodePtr Primary() {
    Blank();
    if (p_ >= s_.size()) Fail(QStringLiteral("La expresión termina antes de tiempo"));
    const QChar c = s_[p_];
    if (c == u'(') {
      ++p_;
      // Starting again at Relation lets brackets hold a comparison. The brackets leave no node of
      // their own; they show only in the shape of the tree.
      NodePtr inner = Relation();
      Expect(u")");
      return inner;
    }
    if (c == u'<') {
      ++p_;
      return Bracketed();
    }
    if (c == u'\'' || c == u'"') {
      NodePtr n = MakeNode(ExprNode::Literal);
      n->value = Quoted(c);
      return n;
    }
    if (c.isDigit() || (c == u'.' && p_ + 1 < s_.size() && s_[p_ + 1].isDigit())) {
      const qsizetype start = p_;
      while (p_ < s_.size() && (s_[p_].isDigit() || s_[p_] == u'.')) ++p_;
      if (p_ < s_.size() && (s_[p_] == u'e' || s_[p_] == u'E')) {
        ++p_;
        if (p_ < s_.size() && (s_[p_] == u'+' || s_[p_] == u'-')) ++p_;
        while (p_ < s_.size() && s_[p_].isDigit()) ++p_;
      }
      const QString digits = s_.mid(start, p_ - start);
      bool ok = false;
      NodePtr n = MakeNode(ExprNode::Literal);
      if (!digits.contains(u'.') && !digits.contains(u'e', Qt::CaseInsensitive)) {
        const qlonglong v = digits.toLongLong(&ok);
        if (ok) n->value = v;
      }
      // Reached by fractions and exponents, and also by whole numbers too big for 64 bits:
      // 99999999999999999999 fails toLongLong and becomes the double 1e20.
      if (!ok) {
        const double d = digits.toDouble(&ok);
        if (!ok) Fail(QStringLiteral("Número inválido: %1").arg(Excerpt(digits, 40)));
        n->value = d;
      }
      return n;
    }
    if (c == u'$') {
      ++p_;
      const qsizetype start = p_;
      while (p_ < s_.size() && s_[p_].isLetterOrNumber()) ++p_;
      bool ok = false;
      NodePtr n = MakeNode(ExprNode::Literal);
      // $FF gives 255. A lone "$" or a letter outside A to F makes the conversion fail, and the
      // check below then refuses it.
      n->value = s_.mid(start, p_ - start).toLongLong(&ok, 16);
      if (!ok) Fail(QStringLiteral("Número hexadecimal inválido"));
      return n;
    }
    if (!IsNameChar(c)) Fail(QStringLiteral("Carácter inesperado «%1»").arg(c));
    const QString name = Name();
    // The order of these tests matters: a name followed by "." is a field and one followed by "("
    // is a call, and only a name standing alone can be true, false or null. Blanks may come before
    // the dot or the bracket.
    if (Peek() == u'.') {
      ++p_;
      Blank();
      QString field;
      if (p_ < s_.size() && s_[p_] == u'"')
        field = Quoted(u'"');
      else
        field = Name();
      if (field.isEmpty()) Fail(QStringLiteral("Falta el campo después de «%1.»").arg(name));
      NodePtr n = MakeNode(ExprNode::Field, field);
      n->dataSet = name;
      return n;
    }
    if (Peek() == u'(') {
      ++p_;
      NodePtr call = MakeNode(ExprNode::Call, name);
      if (!Take(u")")) {
        do {
          // Each argument is a full Relation, so a comparison can be passed without brackets of
          // its own, as in IIF(a > b, a, b).
          call->args.push_back(Relation());
          call->height = std::max(call->height, call->args.back()->height + 1);
          if (call->height > kMaxHeight) Fail(QStringLiteral("La expresión es demasiado larga"));
        } while (Take(u","));
        Expect(u")");
      }
      return call;
    }
    if (name.compare(u"true", Qt::CaseInsensitive) == 0 ||
        name.compare(u"false", Qt::CaseInsensitive) == 0) {
      NodePtr n = MakeNode(ExprNode::Literal);
      n->value = name.compare(u"true", Qt::CaseInsensitive) == 0;
      return n;
    }
    if (name.compare(u"null", Qt::CaseInsensitive) == 0) {
      NodePtr n = MakeNode(ExprNode::Literal);
      n->value = rtl::Null();
      return n;
    }
    return MakeNode(ExprNode::Name, name);
  }

  // Held by reference, so the text must outlive the parser; the tree keeps its own strings and
  // does not depend on it.
  const QString& s_;
  qsizetype p_ = 0;
  // Shared by Relation and Factor, so a pair of brackets costs two levels. The outermost
  // expression takes two as well, which leaves room for 63 nested pairs within kMaxDepth.
  int depth_ = 0;
};

// ---------------------------------------------------------------- values

bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QChar; }
bool IsDate(const QVariant& v) { return v.canConvert<rtl::TDateTime>() && v.typeId() == qMetaTypeId<rtl::TDateTime>(); }
// Booleans count as whole, so true + 1 gives the whole number 2. Dates, texts and floating-point
// values do not, even when they have no fraction.
bool IsWhole(const QVariant& v) {
  return v.typeId() == QMetaType::Bool ||
         (IsNumber(v) && v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float);
}

// Null reads as 0 and a date as its count of days, while a text must hold a number once trimmed or
// the evaluation fails.
double Number(const QVariant& v) {
  if (rtl::VarIsEmptyOrNull(v)) return 0.0;
  if (IsDate(v)) return v.value<rtl::TDateTime>().Days();
  if (IsText(v)) {
    double d = 0;
    if (rtl::TryStrToFloat(v.toString().trimmed(), d)) return d;
    Fail(QStringLiteral("«%1» no es un número").arg(Excerpt(v.toString(), 40)));
  }
  bool ok = false;
  const double d = v.toDouble(&ok);
  if (!ok) Fail(QStringLiteral("El valor no es un número"));
  return d;
}

// `d` rounded to a whole number; EExpressionError when it does not fit in 64 bits (rounding
// such a value is undefined, and the smallest one would trap in "div -1").
qlonglong RoundWhole(double d) {
  const double r = std::round(d);
  // The constant is 2^63 once stored as a double, so the strict comparison keeps out both 2^63 and
  // -2^63. It is written negated so that NaN, for which every comparison is false, is refused too.
  if (!(std::fabs(r) < 9223372036854775807.0))
    Fail(QStringLiteral("%1 no cabe en un número entero").arg(rtl::FloatToStr(rtl::Extended(d))));
  return qlonglong(r);
}

// Rounds rather than cuts: 2.6 becomes 3, so 7 div 2.6 is 7 / 3 = 2.
qlonglong Whole(const QVariant& v) { return RoundWhole(Number(v)); }

// The words true and false are recognised in any case, and blank text is false. Other text must be
// a number: "0" is false, "2" is true and "abc" raises an error.
bool Truth(const QVariant& v) {
  if (rtl::VarIsEmptyOrNull(v)) return false;
  if (v.typeId() == QMetaType::Bool) return v.toBool();
  if (IsText(v)) {
    const QString t = v.toString().trimmed();
    if (t.compare(u"true", Qt::CaseInsensitive) == 0) return true;
    if (t.compare(u"false", Qt::CaseInsensitive) == 0 || t.isEmpty()) return false;
  }
  return Number(v) != 0.0;
}

// Arithmetic is done in doubles; this turns the result back into an integer when the operands were
// whole. The limit lies just under 2^53, up to which a double holds every whole number exactly;
// larger results stay doubles.
QVariant NumberValue(double d, bool whole) {
  if (whole && std::fabs(d) < 9.0e15) return qlonglong(d);
  return d;
}

// Compares as text only when one side is text and the other is text or null, with null read as
// empty; case matters. Otherwise both sides become numbers, so "10" against 9 compares 10 with 9,
// and two nulls are equal.
int Compare(const QVariant& a, const QVariant& b) {
  if ((IsText(a) || rtl::VarIsEmptyOrNull(a)) && (IsText(b) || rtl::VarIsEmptyOrNull(b)) &&
      (IsText(a) || IsText(b))) {
    const int c = ValueText(a).compare(ValueText(b));
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
  }
  const double x = Number(a), y = Number(b);
  return x < y ? -1 : (x > y ? 1 : 0);
}

QVariant EvalBinary(const QString& op, const QVariant& a, const QVariant& b) {
  const bool whole = IsWhole(a) && IsWhole(b);
  if (op == u"+") {
    // Text on either side makes "+" a join: "2" + "3" is "23" and "Total " + 5 is "Total 5". The
    // "-" below has no such case and converts texts to numbers, so "5" - "2" is 3.
    if (IsText(a) || IsText(b)) return ValueText(a) + ValueText(b);
    if (IsDate(a) && !IsDate(b)) return QVariant::fromValue(rtl::TDateTime(Number(a) + Number(b)));
    return NumberValue(Number(a) + Number(b), whole);
  }
  if (op == u"-") return NumberValue(Number(a) - Number(b), whole);
  if (op == u"*") return NumberValue(Number(a) * Number(b), whole);
  if (op == u"/") {
    const double y = Number(b);
    if (y == 0.0) Fail(QStringLiteral("División por cero"));
    return Number(a) / y;
  }
  if (op == u"div" || op == u"mod") {
    // The zero test comes after rounding, so a divisor of 0.4 is refused as well. Whole never
    // yields the smallest 64-bit value, so a divisor of -1 cannot overflow.
    const qlonglong y = Whole(b);
    if (y == 0) Fail(QStringLiteral("División por cero"));
    return op == u"div" ? Whole(a) / y : Whole(a) % y;
  }
  if (op == u"and") {
    // With whole operands and a left side that is not boolean this works on bits: 6 and 3 is 2.
    // With a boolean on the left it is logical: true and 3 is true. "or" follows the same rule,
    // while "xor" is always logical.
    if (whole && a.typeId() != QMetaType::Bool) return Whole(a) & Whole(b);
    return Truth(a) && Truth(b);
  }
  if (op == u"or") {
    if (whole && a.typeId() != QMetaType::Bool) return Whole(a) | Whole(b);
    return Truth(a) || Truth(b);
  }
  if (op == u"xor") return Truth(a) != Truth(b);
  const int c = Compare(a, b);
  if (op == u"=") return c == 0;
  if (op == u"<>") return c != 0;
  if (op == u"<") return c < 0;
  if (op == u">") return c > 0;
  if (op == u"<=") return c <= 0;
  if (op == u">=") return c >= 0;
  Fail(QStringLiteral("Operador desconocido: %1").arg(op));
}

// Both bounds are inclusive. The branches of BuiltIn call this before they read an argument, since
// the list is indexed without any other check.
void Arity(const QString& name, const QVariantList& args, int min, int max) {
  if (args.size() < min || args.size() > max)
    Fail(QStringLiteral("Número de parámetros incorrecto en %1").arg(name));
}

// The functions every design may call. Returns false when `name` is not one of them.
bool BuiltIn(const QString& upper, const QString& name, const QVariantList& a, QVariant& out) {
  if (upper == u"FORMATFLOAT") {
    Arity(name, a, 2, 2);
    out = rtl::FormatFloat(ValueText(a[0]), rtl::Extended(Number(a[1])));
  } else if (upper == u"FORMATDATETIME") {
    Arity(name, a, 2, 2);
    out = rtl::FormatDateTime(ValueText(a[0]),
                              rtl::VarIsEmptyOrNull(a[1]) ? rtl::TDateTime(0)
                                                         : rtl::VarToDateTime(a[1]));
  } else if (upper == u"TRIM") {
    Arity(name, a, 1, 1);
    out = ValueText(a[0]).trimmed();
  } else if (upper == u"TRIMLEFT" || upper == u"TRIMRIGHT") {
    Arity(name, a, 1, 1);
    QString t = ValueText(a[0]);
    if (upper == u"TRIMLEFT") {
      qsizetype i = 0;
      while (i < t.size() && t[i].isSpace()) ++i;
      out = t.mid(i);
    } else {
      qsizetype i = t.size();
      while (i > 0 && t[i - 1].isSpace()) --i;
      out = t.left(i);
    }
  } else if (upper == u"UPPERCASE") {
    Arity(name, a, 1, 1);
    out = ValueText(a[0]).toUpper();
  } else if (upper == u"LOWERCASE") {
    Arity(name, a, 1, 1);
    out = ValueText(a[0]).toLower();
  } else if (upper == u"LENGTH") {
    Arity(name, a, 1, 1);
    out = qlonglong(ValueText(a[0]).size());
  } else if (upper == u"COPY") {
    Arity(name, a, 3, 3);
    const QString t = ValueText(a[0]);
    // Positions count from 1: Copy("abcdef", 2, 3) gives "bcd". A start below 1 is moved to 1
    // without shortening the count, so Copy("abc", 0, 2) gives "ab", and a start past the end
    // gives an empty text.
    const qlonglong from = std::max<qlonglong>(1, Whole(a[1]));
    const qlonglong count = std::max<qlonglong>(0, Whole(a[2]));
    out = from > t.size() ? QString() : t.mid(qsizetype(from - 1), qsizetype(std::min<qlonglong>(count, t.size())));
  } else if (upper == u"POS") {
    Arity(name, a, 2, 2);
    // The text sought comes first. The result counts from 1, and indexOf's -1 turns into 0 when
    // nothing is found: Pos("c", "abc") is 3.
    out = qlonglong(ValueText(a[1]).indexOf(ValueText(a[0])) + 1);
  } else if (upper == u"INTTOSTR") {
    Arity(name, a, 1, 1);
    out = rtl::IntToStr(Whole(a[0]));
  } else if (upper == u"FLOATTOSTR") {
    Arity(name, a, 1, 1);
    out = rtl::FloatToStr(rtl::Extended(Number(a[0])));
  } else if (upper == u"STRTOFLOAT" || upper == u"STRTOINT") {
    Arity(name, a, 1, 1);
    const double d = Number(ValueText(a[0]));
    // A fraction is dropped rather than refused: a text that reads as 3.7 gives 3.
    out = upper == u"STRTOINT" ? QVariant(RoundWhole(std::trunc(d))) : QVariant(d);
  } else if (upper == u"DATETOSTR" || upper == u"TIMETOSTR" || upper == u"DATETIMETOSTR") {
    Arity(name, a, 1, 1);
    const rtl::TDateTime d = rtl::VarToDateTime(a[0]);
    out = upper == u"DATETOSTR" ? rtl::DateToStr(d)
                                : (upper == u"TIMETOSTR" ? rtl::TimeToStr(d) : rtl::DateTimeToStr(d));
  } else if (upper == u"ROUND" || upper == u"TRUNC" || upper == u"INT") {
    Arity(name, a, 1, 1);
    const double d = Number(a[0]);
    // Round takes halves away from zero, so 2.5 gives 3 and -2.5 gives -3. Trunc and Int cut
    // toward zero, so -2.7 gives -2. The result is a whole number and must fit in 64 bits.
    out = RoundWhole(upper == u"ROUND" ? d : std::trunc(d));
  } else if (upper == u"FRAC") {
    Arity(name, a, 1, 1);
    const double d = Number(a[0]);
    // The sign is kept: Frac(-2.75) is -0.75.
    out = d - std::trunc(d);
  } else if (upper == u"ABS") {
    Arity(name, a, 1, 1);
    out = NumberValue(std::fabs(Number(a[0])), IsWhole(a[0]));
  } else if (upper == u"DATE" || upper == u"NOW" || upper == u"TIME") {
    Arity(name, a, 0, 0);
    const rtl::TDateTime now = rtl::Now();
    // The whole part of the day count is the date and the fraction is the time: 45000.75 splits
    // into day 45000 and 0.75, which is 18:00. Each call reads the clock again, so Date and Time
    // in one expression come from separate readings.
    out = QVariant::fromValue(upper == u"DATE" ? rtl::TDateTime(std::floor(now.Days()))
                                               : (upper == u"TIME" ? rtl::TDateTime(now.Days() - std::floor(now.Days())) : now));
  } else {
    return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- Expression

Expression::Expression() : root_(MakeNode(ExprNode::Literal)) {}
// A moved-from expression has lost its tree and must be given a new one before Evaluate, which
// dereferences root_ unchecked.
Expression::Expression(Expression&&) noexcept = default;
Expression& Expression::operator=(Expression&&) noexcept = default;
Expression::~Expression() = default;

Expression Expression::Parse(const QString& text) {
  Expression e;
  e.text_ = text;
  // Blank text is caught here to give a clearer message than Primary's complaint about an early
  // end.
  if (text.trimmed().isEmpty()) Fail(QStringLiteral("La expresión está vacía"));
  e.root_ = Parser(text).ParseAll();
  return e;
}

QVariant Expression::Evaluate(ExpressionContext& context) const {
  return EvaluateNode(*root_, context);
}

bool Expression::IsAggregate(const QString& name) {
  const QString u = name.toUpper();
  return u == u"SUM" || u == u"COUNT" || u == u"AVG" || u == u"MIN" || u == u"MAX";
}

// Gathers the outermost aggregates from left to right and does not look inside one for others. The
// pointers lead into the tree and hold only as long as it lives.
void Expression::CollectAggregates(const ExprNode& node, std::vector<const ExprNode*>& out) {
  if (node.kind == ExprNode::Call && IsAggregate(node.name)) {
    out.push_back(&node);
    return;
  }
  for (const auto& a : node.args) CollectAggregates(*a, out);
}

QVariant Expression::EvaluateNode(const ExprNode& node, ExpressionContext& context) {
  switch (node.kind) {
    case ExprNode::Literal:
      return node.value;
    case ExprNode::Field:
      return context.FieldValue(node.dataSet, node.name);
    case ExprNode::Name:
      return context.NameValue(node.name);
    case ExprNode::Unary: {
      const QVariant v = EvaluateNode(*node.args[0], context);
      if (node.name == u"not") {
        // Whole numbers are inverted bit by bit, so not 5 is -6; a boolean or any other value is
        // negated logically.
        if (IsWhole(v) && v.typeId() != QMetaType::Bool) return ~Whole(v);
        return !Truth(v);
      }
      if (node.name == u"-") return NumberValue(-Number(v), IsWhole(v));
      return NumberValue(Number(v), IsWhole(v));
    }
    case ExprNode::Binary: {
      // Both sides are evaluated before the operator is looked at, so "and" and "or" do not stop
      // early: (x <> 0) and (10 / x > 1) still divides by zero when x is 0. IIF is the way to
      // guard such a case.
      const QVariant a = EvaluateNode(*node.args[0], context);
      const QVariant b = EvaluateNode(*node.args[1], context);
      return EvalBinary(node.name, a, b);
    }
    case ExprNode::Call: {
      const QString upper = node.name.toUpper();
      // The context gets the node itself with its arguments unevaluated, so it decides when and
      // how often to work them out.
      if (IsAggregate(upper)) return context.AggregateValue(node);
      if (upper == u"IIF") {
        if (node.args.size() != 3) Fail(QStringLiteral("Número de parámetros incorrecto en IIF"));
        // Only the chosen branch is evaluated, so IIF(x = 0, 0, 10 / x) does not fail for x = 0.
        return Truth(EvaluateNode(*node.args[0], context)) ? EvaluateNode(*node.args[1], context)
                                                          : EvaluateNode(*node.args[2], context);
      }
      QVariantList args;
      for (const auto& a : node.args) args << EvaluateNode(*a, context);
      QVariant out;
      // Built-in names are tried first, so a context function of the same name is never called.
      if (BuiltIn(upper, node.name, args, out)) return out;
      return context.CallFunction(node.name, args);
    }
  }
  return {};
}

// ---------------------------------------------------------------- memo text

QList<MemoPart> SplitMemoText(const QString& text) {
  QList<MemoPart> parts;
  QString literal;
  qsizetype i = 0;
  while (i < text.size()) {
    if (text[i] != u'[') {
      literal += text[i++];
      continue;
    }
    // Find the matching "]", skipping quoted text and nested brackets.
    qsizetype j = i + 1;
    int depth = 1;
    QChar quote;
    for (; j < text.size(); ++j) {
      const QChar c = text[j];
      // Inside quotes only the same quote matters, so a "]" there does not end the part. A doubled
      // quote closes and reopens at once, which fits the parser's rule. A quote left open runs to
      // the end and is reported as a missing "]".
      if (!quote.isNull()) {
        if (c == quote) quote = QChar();
        continue;
      }
      if (c == u'\'' || c == u'"') {
        quote = c;
      } else if (c == u'[') {
        ++depth;
      } else if (c == u']' && --depth == 0) {
        break;
      }
    }
    if (j >= text.size()) Fail(QStringLiteral("Falta cerrar «[» con «]»"));
    if (!literal.isEmpty()) parts.push_back({false, literal});
    literal.clear();
    parts.push_back({true, text.mid(i + 1, j - i - 1)});
    i = j + 1;
  }
  if (!literal.isEmpty()) parts.push_back({false, literal});
  return parts;
}

// The ellipsis counts toward the length: with 40, a longer text gives its first 39 characters and
// the ellipsis.
QString Excerpt(const QString& text, qsizetype length) {
  return text.size() <= length ? text : text.left(length - 1) + u'…';
}

// Booleans are left out on purpose of the list, and IsWhole adds them itself; dates and numeric
// texts are not numbers here either.
bool IsNumber(const QVariant& value) {
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Double:
    case QMetaType::Float:
      return true;
    default:
      return false;
  }
}

QString ValueText(const QVariant& value) {
  if (rtl::VarIsEmptyOrNull(value)) return {};
  if (IsDate(value)) {
    const rtl::TDateTime d = value.value<rtl::TDateTime>();
    // A date with no fraction of a day is written without a time, so midnight shows as the date
    // alone.
    return d.Days() == std::floor(d.Days()) ? rtl::DateToStr(d) : rtl::DateTimeToStr(d);
  }
  if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float)
    return rtl::FloatToStr(rtl::Extended(value.toDouble()));
  if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
  if (value.typeId() == QMetaType::QByteArray) return {};
  return rtl::VarToStr(value);
}

}  // namespace report
