#include "platform/data/FilterExpression.h"

#include <QDate>
#include <cmath>

#include "platform/rtl/DateConversions.h"
#include "platform/rtl/DateTime.h"
#include "platform/rtl/NumberConversions.h"

namespace data {

FilterSyntaxError::FilterSyntaxError(const QString& message)
    : std::runtime_error(message.toStdString()) {}

namespace {

enum class Op { Eq, Ne, Lt, Gt, Le, Ge, And, Or, Add, Sub, Mul, Div };

enum class NodeKind { Literal, Field, Not, Neg, Binary, IsNull, Like, In, Upper, Lower, Trim };

QVariant Null() { return QVariant::fromValue(nullptr); }
bool IsNullish(const QVariant& v) { return !v.isValid() || v.typeId() == QMetaType::Nullptr; }
bool IsDate(const QVariant& v) { return v.typeId() == qMetaTypeId<rtl::TDateTime>(); }
bool IsText(const QVariant& v) { return v.typeId() == QMetaType::QString; }
bool IsNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::Bool:
    case QMetaType::Short:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
      return true;
    default:
      return false;
  }
}

// Reads a date literal in the short date format, then as yyyy-mm-dd[ hh:nn[:ss]].
bool TextToDate(const QString& text, double& days) {
  rtl::TDateTime d;
  if (rtl::TryStrToDateTime(text, d)) {
    days = d.Days();
    return true;
  }
  for (const char* f :
       {"yyyy-MM-dd", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-ddTHH:mm:ss"}) {
    const QDateTime dt = QDateTime::fromString(text.trimmed(), QLatin1String(f));
    if (dt.isValid()) {
      days = rtl::FromQDateTime(dt).Days();
      return true;
    }
  }
  return false;
}

bool TextToNumber(const QString& text, double& out) {
  rtl::Extended e;
  if (!rtl::TryStrToFloat(text, e)) {
    bool ok = false;
    out = text.trimmed().toDouble(&ok);
    return ok;
  }
  out = double(e);
  return true;
}

// -1, 0, 1, or 2 when the values do not compare.
int Compare(const QVariant& a, const QVariant& b, const FilterExpression::Options& o,
            bool* prefixMatch = nullptr) {
  if (IsDate(a) || IsDate(b)) {
    double x = 0, y = 0;
    auto days = [](const QVariant& v, double& d) {
      if (IsDate(v)) return d = v.value<rtl::TDateTime>().Days(), true;
      if (IsText(v)) return TextToDate(v.toString(), d);
      if (IsNumber(v)) return d = v.toDouble(), true;
      return false;
    };
    if (!days(a, x) || !days(b, y)) return 2;
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (IsNumber(a) && IsNumber(b)) {
    if (a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double) {
      const qint64 x = a.toLongLong(), y = b.toLongLong();
      return x < y ? -1 : (x > y ? 1 : 0);
    }
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
  }
  if (IsNumber(a) != IsNumber(b) && (IsText(a) || IsText(b))) {
    double x = 0, y = 0;
    const bool okA = IsNumber(a) ? (x = a.toDouble(), true) : TextToNumber(a.toString(), x);
    const bool okB = IsNumber(b) ? (y = b.toDouble(), true) : TextToNumber(b.toString(), y);
    if (okA && okB) return x < y ? -1 : (x > y ? 1 : 0);
  }
  QString x = a.toString(), y = b.toString();
  const Qt::CaseSensitivity cs = o.caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
  if (prefixMatch && o.partialCompare && y.endsWith(u'*')) {
    *prefixMatch = x.startsWith(QStringView(y).chopped(1), cs);
    return 0;
  }
  const int c = QString::compare(x, y, cs);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// SQL LIKE with % and _ (and * as %), optionally without regard to letter case.
bool LikeMatch(QStringView text, QStringView pattern, bool caseInsensitive) {
  qsizetype t = 0, p = 0, starP = -1, starT = 0;
  auto same = [&](QChar a, QChar b) {
    return caseInsensitive ? a.toCaseFolded() == b.toCaseFolded() : a == b;
  };
  while (t < text.size()) {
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
  return p == pattern.size();
}

}  // namespace

struct FilterExpression::Node {
  NodeKind kind;
  Op op = Op::Eq;
  bool negate = false;
  QVariant value;
  int field = -1;
  std::vector<std::unique_ptr<Node>> kids;

  QVariant Eval(const FieldValue& fv, const Options& o) const;
};

QVariant FilterExpression::Node::Eval(const FieldValue& fv, const Options& o) const {
  auto truth = [](const QVariant& v) -> int {  // 0 false, 1 true, 2 unknown
    if (IsNullish(v)) return 2;
    if (v.typeId() == QMetaType::Bool) return v.toBool() ? 1 : 0;
    if (IsNumber(v)) return v.toDouble() != 0 ? 1 : 0;
    return 2;
  };
  auto fromTruth = [](int t) { return t == 2 ? Null() : QVariant(t == 1); };
  switch (kind) {
    case NodeKind::Literal:
      return value;
    case NodeKind::Field:
      return fv(field);
    case NodeKind::Not: {
      const int t = truth(kids[0]->Eval(fv, o));
      return fromTruth(t == 2 ? 2 : 1 - t);
    }
    case NodeKind::Neg: {
      const QVariant v = kids[0]->Eval(fv, o);
      if (IsNullish(v)) return Null();
      if (v.typeId() == QMetaType::Double) return -v.toDouble();
      return -v.toLongLong();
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
          unknown = true;
          continue;
        }
        if (Compare(v, item, o) == 0) return !negate;
      }
      return unknown ? Null() : QVariant(negate);
    }
    case NodeKind::Binary:
      break;
  }
  if (op == Op::And || op == Op::Or) {
    const int a = truth(kids[0]->Eval(fv, o));
    if (op == Op::And && a == 0) return false;
    if (op == Op::Or && a == 1) return true;
    const int b = truth(kids[1]->Eval(fv, o));
    if (op == Op::And) return fromTruth(b == 0 ? 0 : (a == 2 || b == 2) ? 2 : 1);
    return fromTruth(b == 1 ? 1 : (a == 2 || b == 2) ? 2 : 0);
  }
  const QVariant a = kids[0]->Eval(fv, o), b = kids[1]->Eval(fv, o);
  if (IsNullish(a) || IsNullish(b)) return Null();
  switch (op) {
    case Op::Add:
    case Op::Sub:
    case Op::Mul:
    case Op::Div: {
      if (op == Op::Add && (IsText(a) || IsText(b)) && !(IsDate(a) || IsDate(b)))
        return a.toString() + b.toString();
      double x = 0, y = 0;
      auto num = [](const QVariant& v, double& d) {
        if (IsDate(v)) return d = v.value<rtl::TDateTime>().Days(), true;
        if (IsNumber(v)) return d = v.toDouble(), true;
        return TextToNumber(v.toString(), d);
      };
      if (!num(a, x) || !num(b, y)) return Null();
      const bool integral = a.typeId() != QMetaType::Double && b.typeId() != QMetaType::Double &&
                            !IsDate(a) && !IsDate(b) && !IsText(a) && !IsText(b);
      if (op == Op::Div) return y == 0 ? Null() : QVariant(x / y);
      const double r = op == Op::Add ? x + y : op == Op::Sub ? x - y : x * y;
      if (integral) return qint64(r);
      if (IsDate(a) && op != Op::Mul) return QVariant::fromValue(rtl::TDateTime(r));
      return r;
    }
    default:
      break;
  }
  bool prefix = false;
  const bool wantsPrefix =
      (op == Op::Eq || op == Op::Ne) && IsText(b) && !IsNumber(a) && !IsDate(a);
  const int c = Compare(a, b, o, wantsPrefix ? &prefix : nullptr);
  if (wantsPrefix && o.partialCompare && b.toString().endsWith(u'*'))
    return op == Op::Eq ? prefix : !prefix;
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

struct Token {
  Tok kind = Tok::End;
  QString text;
  QVariant value;
  qsizetype pos = 0;
};

class Parser {
 public:
  Parser(const QString& text, QStringList& fields) : s_(text), fields_(fields) { Advance(); }

  std::unique_ptr<FilterExpression::Node> ParseAll() {
    auto n = ParseOr();
    if (tok_.kind != Tok::End) Fail(QStringLiteral("se esperaba el fin de la expresión"));
    return n;
  }

 private:
  using NodePtr = std::unique_ptr<FilterExpression::Node>;

  [[noreturn]] void Fail(const QString& what) const {
    throw FilterSyntaxError(QStringLiteral("%1 en la posición %2").arg(what).arg(tok_.pos + 1));
  }

  bool IsKeyword(const char* word) const {
    return tok_.kind == Tok::Ident &&
           tok_.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
  }
  bool IsOp(const char* op) const { return tok_.kind == Tok::Op && tok_.text == QLatin1String(op); }

  void Advance() {
    while (i_ < s_.size() && s_[i_].isSpace()) ++i_;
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
      if (!ok) {
        const double d = text.toDouble(&ok);
        if (!ok) Fail(QStringLiteral("número no válido"));
        tok_.value = d;
      }
      return;
    }
    if (c == u'[') {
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
      while (i_ < s_.size() && (s_[i_].isLetterOrNumber() || s_[i_] == u'_' || s_[i_] == u'$' ||
                                s_[i_] == u'#' || s_[i_] == u'.'))
        ++i_;
      tok_.kind = Tok::Ident;
      tok_.text = s_.mid(start, i_ - start);
      return;
    }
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
  static NodePtr Binary(Op op, NodePtr a, NodePtr b) {
    auto n = Make(NodeKind::Binary);
    n->op = op;
    n->kids.push_back(std::move(a));
    n->kids.push_back(std::move(b));
    return n;
  }

  NodePtr ParseOr() {
    auto n = ParseAnd();
    while (IsKeyword("OR")) {
      Advance();
      n = Binary(Op::Or, std::move(n), ParseAnd());
    }
    return n;
  }
  NodePtr ParseAnd() {
    auto n = ParseNot();
    while (IsKeyword("AND")) {
      Advance();
      n = Binary(Op::And, std::move(n), ParseNot());
    }
    return n;
  }
  NodePtr ParseNot() {
    if (IsKeyword("NOT")) {
      Advance();
      auto n = Make(NodeKind::Not);
      n->kids.push_back(ParseNot());
      return n;
    }
    return ParseComparison();
  }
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
        return Binary(op, std::move(left), ParseSum());
      }
    }
    return left;
  }
  NodePtr ParseSum() {
    auto n = ParseProduct();
    while (IsOp("+") || IsOp("-")) {
      const Op op = IsOp("+") ? Op::Add : Op::Sub;
      Advance();
      n = Binary(op, std::move(n), ParseProduct());
    }
    return n;
  }
  NodePtr ParseProduct() {
    auto n = ParseUnary();
    while (IsOp("*") || IsOp("/")) {
      const Op op = IsOp("*") ? Op::Mul : Op::Div;
      Advance();
      n = Binary(op, std::move(n), ParseUnary());
    }
    return n;
  }
  NodePtr ParseUnary() {
    if (IsOp("-")) {
      Advance();
      auto n = Make(NodeKind::Neg);
      n->kids.push_back(ParseUnary());
      return n;
    }
    if (IsOp("+")) Advance();
    return ParsePrimary();
  }
  NodePtr ParsePrimary() {
    switch (tok_.kind) {
      case Tok::LParen: {
        Advance();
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
              const qsizetype save = i_;
              const Token saveTok = tok_;
              Advance();
              if (tok_.kind == Tok::LParen) {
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
          for (const char* kw : {"AND", "OR", "NOT", "IS", "LIKE", "IN"})
            if (IsKeyword(kw)) Fail(QStringLiteral("se esperaba un valor"));
        }
        auto n = Make(NodeKind::Field);
        qsizetype index = -1;
        for (qsizetype k = 0; k < fields_.size(); ++k)
          if (fields_[k].compare(name, Qt::CaseInsensitive) == 0) index = k;
        if (index < 0) {
          index = fields_.size();
          fields_.append(name);
        }
        n->field = int(index);
        Advance();
        return n;
      }
      case Tok::End:
        Fail(QStringLiteral("expresión incompleta"));
      default:
        Fail(QStringLiteral("se esperaba un valor"));
    }
  }

  const QString& s_;
  QStringList& fields_;
  qsizetype i_ = 0;
  Token tok_;
};

}  // namespace

FilterExpression::FilterExpression() = default;
FilterExpression::~FilterExpression() = default;

std::unique_ptr<FilterExpression> FilterExpression::Parse(const QString& text) {
  std::unique_ptr<FilterExpression> e(new FilterExpression);
  Parser parser(text, e->fields_);
  e->root_ = parser.ParseAll();
  return e;
}

bool FilterExpression::Matches(const FieldValue& value, const Options& options) const {
  const QVariant r = root_->Eval(value, options);
  if (r.typeId() == QMetaType::Bool) return r.toBool();
  if (IsNumber(r)) return r.toDouble() != 0;
  return false;
}

}  // namespace data
