#include "platform/rtl/SqlLexer.h"

namespace rtl {

namespace {

using Kind = SqlTokenKind;

bool IsAsciiLetter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}
bool IsDigit(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsHexDigit(QChar c) {
  return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
// Both engines take every character beyond ASCII as part of a name.
bool IsWordStart(QChar c) { return IsAsciiLetter(c) || c == u'_' || c.unicode() >= 0x80; }
bool IsWordChar(QChar c) { return IsWordStart(c) || IsDigit(c) || c == u'$'; }
bool IsBlank(QChar c) {
  return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r' || c == u'\f' || c == u'\v';
}
bool IsParameterStart(QChar c) {
  return IsAsciiLetter(c) || c == u'_' || (c.unicode() >= 0x80 && c.isLetter());
}
bool IsParameterChar(QChar c) {
  return IsAsciiLetter(c) || IsDigit(c) || c == u'_' || c == u'$' || c == u'#' ||
         (c.unicode() >= 0x80 && c.isLetterOrNumber());
}
// PostgreSQL's operator characters.
bool IsPostgresOperatorChar(QChar c) {
  return QStringView(u"+-*/<>=~!@#%^&|`?").contains(c);
}

class Lexer {
 public:
  Lexer(QStringView sql, SqlEngine engine) : s_(sql), n_(sql.size()), engine_(engine) {}

  QList<SqlToken> Run() {
    while (i_ < n_) Next();
    return std::move(tokens_);
  }

 private:
  struct Bracket {
    bool subscript;
    int depth;
  };

  QChar At(qsizetype i) const { return i < n_ ? s_[i] : QChar(); }
  bool Pg() const { return engine_ == SqlEngine::Postgres; }
  bool Sqlite() const { return engine_ == SqlEngine::Sqlite; }
  bool Neutral() const { return engine_ == SqlEngine::Neutral; }

  void Emit(Kind kind, qsizetype end, QString value = QString(), bool closed = true) {
    SqlToken t;
    t.kind = kind;
    t.start = i_;
    t.length = end - i_;
    t.depth = depth_;
    t.closed = closed;
    t.value = std::move(value);
    tokens_.append(std::move(t));
    if (kind != Kind::Blank && kind != Kind::Comment) lastCode_ = tokens_.size() - 1;
    i_ = end;
  }

  const SqlToken* LastCode() const { return lastCode_ < 0 ? nullptr : &tokens_[lastCode_]; }

  void Next() {
    const QChar c = s_[i_];
    const QChar d = At(i_ + 1);
    if (IsBlank(c)) {
      qsizetype j = i_ + 1;
      while (j < n_ && IsBlank(s_[j])) ++j;
      return Emit(Kind::Blank, j);
    }
    if (c == u'-' && d == u'-') return LineComment();
    if (c == u'/' && d == u'*') return BlockComment();
    if (c == u'\'') return QuotedText(i_, i_, false);
    if (c == u'"') return QuotedNameToken(u'"', i_, Kind::QuotedName);
    if (c == u'`') {
      if (Pg()) return OperatorToken();
      return QuotedNameToken(u'`', i_, Sqlite() ? Kind::QuotedName : Kind::Ambiguous);
    }
    if (c == u'[') return OpenBracket();
    if (c == u']' && Pg()) {
      if (!brackets_.isEmpty()) brackets_.removeLast();
      return Emit(Kind::CloseBracket, i_ + 1);
    }
    if ((c == u'e' || c == u'E') && d == u'\'' && !Sqlite()) return EscapeText();
    if ((c == u'u' || c == u'U') && d == u'&' && (At(i_ + 2) == u'"' || At(i_ + 2) == u'\'') &&
        !Sqlite())
      return UnicodeQuoted();
    if (IsWordStart(c)) {
      qsizetype j = i_ + 1;
      while (j < n_ && IsWordChar(s_[j])) ++j;
      return Emit(Kind::Word, j, s_.mid(i_, j - i_).toString());
    }
    if (IsDigit(c) || (c == u'.' && IsDigit(d))) return NumberToken();
    if (c == u':') return Colon();
    if (c == u'$') return Dollar();
    if (c == u'?' || c == u'@' || c == u'#') return MarkerChar();
    switch (c.unicode()) {
      case u'(':
        Emit(Kind::OpenParen, i_ + 1);
        ++depth_;
        return;
      case u')':
        --depth_;
        return Emit(Kind::CloseParen, i_ + 1);
      case u',':
        return Emit(Kind::Comma, i_ + 1);
      case u'.':
        return Emit(Kind::Dot, i_ + 1);
      case u';':
        return Emit(Kind::Semicolon, i_ + 1);
      default:
        break;
    }
    if (IsPostgresOperatorChar(c)) return OperatorToken();
    Emit(Kind::Other, i_ + 1);
  }

  // Where a line comment whose text starts at `j` ends on Postgres: at a line feed or a
  // carriage return.
  qsizetype PgLineEnd(qsizetype j) const {
    while (j < n_ && s_[j] != u'\n' && s_[j] != u'\r') ++j;
    return j;
  }

  // -- to the line end: Postgres ends it at a carriage return too, SQLite only at a line
  // feed; on Neutral a carriage return that is not part of a CR LF makes it Ambiguous (it
  // spans to the line feed, as SQLite reads it).
  void LineComment() {
    if (Pg()) return Emit(Kind::Comment, PgLineEnd(i_ + 2));
    qsizetype j = i_ + 2;
    bool loneReturn = false;
    for (; j < n_ && s_[j] != u'\n'; ++j)
      if (s_[j] == u'\r' && At(j + 1) != u'\n') loneReturn = true;
    Emit(loneReturn && Neutral() ? Kind::Ambiguous : Kind::Comment, j);
  }

  // Postgres goes on with a quoted text after its closing quote at `j - 1` when blanks and
  // comments holding a line end and then a quote follow ('a'<newline>'b' is 'ab'); the
  // position of that quote, or -1.
  qsizetype PgContinuationQuote(qsizetype j) const {
    auto comment = [&](qsizetype k) { return At(k) == u'-' && At(k + 1) == u'-'; };
    while (j < n_ && (s_[j] == u' ' || s_[j] == u'\t' || s_[j] == u'\f' || comment(j)))
      j = comment(j) ? PgLineEnd(j + 2) : j + 1;
    if (At(j) != u'\n' && At(j) != u'\r') return -1;
    ++j;
    while (j < n_) {
      if (IsBlank(s_[j]) && s_[j] != u'\v') {
        ++j;
      } else if (comment(j)) {
        j = PgLineEnd(j + 2);
        if (j >= n_) return -1;
        ++j;
      } else {
        break;
      }
    }
    return At(j) == u'\'' ? j : -1;
  }

  // /* … */: nested on Postgres; on Neutral a nested "/*" makes the comment Ambiguous.
  void BlockComment() {
    int level = 1;
    bool nested = false;
    qsizetype j = i_ + 2;
    while (j < n_ && level > 0) {
      if (s_[j] == u'*' && At(j + 1) == u'/') {
        --level;
        j += 2;
      } else if (s_[j] == u'/' && At(j + 1) == u'*' && !Sqlite()) {
        ++level;
        nested = true;
        j += 2;
      } else {
        ++j;
      }
    }
    Emit(nested && Neutral() ? Kind::Ambiguous : Kind::Comment, j, QString(), level == 0);
  }

  // '…' from the quote at `quote` (a prefix, if any, starts at `start`), '' a quote, and
  // with `backslashes` the escapes of E'…'.
  void QuotedText(qsizetype start, qsizetype quote, bool backslashes,
                  Kind kind = Kind::Text) {
    QString value;
    qsizetype j = quote + 1;
    bool closed = false;
    while (j < n_) {
      const QChar c = s_[j];
      if (c == u'\'') {
        if (At(j + 1) == u'\'') {
          value += u'\'';
          j += 2;
          continue;
        }
        ++j;
        // An E'…' text goes on after a line end with its backslash escapes, so the
        // continuation must be read as part of it (a plain one would read alike either way).
        if (const qsizetype more = backslashes ? PgContinuationQuote(j) : -1; more >= 0) {
          j = more + 1;
          continue;
        }
        closed = true;
        break;
      }
      if (backslashes && c == u'\\' && j + 1 < n_) {
        j = Escape(j, value);
        continue;
      }
      value += c;
      ++j;
    }
    i_ = start;
    Emit(kind, j, std::move(value), closed);
  }

  // One backslash escape of E'…' at `j` appended to `value`; the position after it.
  qsizetype Escape(qsizetype j, QString& value) const {
    const QChar e = s_[j + 1];
    auto hex = [&](qsizetype from, int most, qsizetype& end) {
      char32_t code = 0;
      end = from;
      while (end < n_ && end - from < most && IsHexDigit(s_[end])) {
        const char16_t h = s_[end].unicode();
        code = code * 16 + (h <= u'9' ? h - u'0' : (h | 0x20) - u'a' + 10);
        ++end;
      }
      return code;
    };
    qsizetype end = j + 2;
    switch (e.unicode()) {
      case u'b': value += u'\b'; return end;
      case u'f': value += u'\f'; return end;
      case u'n': value += u'\n'; return end;
      case u'r': value += u'\r'; return end;
      case u't': value += u'\t'; return end;
      case u'x': {
        const char32_t code = hex(j + 2, 2, end);
        if (end == j + 2) break;
        value += QString::fromUcs4(&code, 1);
        return end;
      }
      case u'u':
      case u'U': {
        const char32_t code = hex(j + 2, e == u'u' ? 4 : 8, end);
        if (end == j + 2) break;
        value += QString::fromUcs4(&code, 1);
        return end;
      }
      default:
        if (e >= u'0' && e <= u'7') {
          char32_t code = 0;
          end = j + 1;
          while (end < n_ && end - j - 1 < 3 && s_[end] >= u'0' && s_[end] <= u'7') {
            code = code * 8 + char32_t(s_[end].unicode() - u'0');
            ++end;
          }
          value += QString::fromUcs4(&code, 1);
          return end;
        }
        break;
    }
    value += e;
    return j + 2;
  }

  // E'…' (Postgres; Ambiguous on Neutral, read as Postgres reads it).
  void EscapeText() { QuotedText(i_, i_ + 1, true, Pg() ? Kind::Text : Kind::Ambiguous); }

  // A name between `quote`s (a doubled one stands for itself; "]" closes at once).
  void QuotedNameToken(QChar quote, qsizetype start, Kind kind) {
    const QChar close = quote == u'[' ? QChar(u']') : quote;
    QString value;
    qsizetype j = i_ + 1;
    bool closed = false;
    while (j < n_) {
      if (s_[j] == close) {
        if (close != u']' && At(j + 1) == close) {
          value += close;
          j += 2;
          continue;
        }
        ++j;
        closed = true;
        break;
      }
      value += s_[j++];
    }
    i_ = start;
    Emit(kind, j, std::move(value), closed);
  }

  // U&"…" or U&'…' with its escapes and an optional UESCAPE 'c' after it.
  void UnicodeQuoted() {
    const qsizetype start = i_;
    const bool name = At(i_ + 2) == u'"';
    i_ += 2;
    if (name)
      QuotedNameToken(u'"', start, Kind::QuotedName);
    else
      QuotedText(start, start + 2, false);
    SqlToken token = tokens_.takeLast();
    // UESCAPE 'c' belongs to the token, with blanks and comments before it (Postgres reads
    // the two as separate tokens and joins them).
    qsizetype j = BlanksAndCommentsEnd(token.end());
    QChar escape = u'\\';
    if (s_.mid(j, 7).compare(u"UESCAPE", Qt::CaseInsensitive) == 0 && !IsWordChar(At(j + 7))) {
      const qsizetype k = BlanksAndCommentsEnd(j + 7);
      if (At(k) == u'\'' && At(k + 1) != u'\'' && At(k + 2) == u'\'') {
        escape = s_[k + 1];
        token.length = k + 3 - token.start;
      }
    }
    token.value = UnicodeDecoded(token.value, escape);
    token.kind = Pg() ? token.kind : Kind::Ambiguous;
    i_ = token.start;
    Emit(token.kind, token.end(), token.value, token.closed);
  }

  // The first position at or after `j` that is neither a blank nor inside a comment, read as
  // Postgres reads comments.
  qsizetype BlanksAndCommentsEnd(qsizetype j) const {
    while (j < n_) {
      if (IsBlank(s_[j])) {
        ++j;
      } else if (s_[j] == u'-' && At(j + 1) == u'-') {
        j = PgLineEnd(j + 2);
      } else if (s_[j] == u'/' && At(j + 1) == u'*') {
        int level = 1;
        for (j += 2; j < n_ && level > 0; ++j) {
          if (s_[j] == u'*' && At(j + 1) == u'/') {
            --level;
            ++j;
          } else if (s_[j] == u'/' && At(j + 1) == u'*') {
            ++level;
            ++j;
          }
        }
      } else {
        break;
      }
    }
    return j;
  }

  static QString UnicodeDecoded(const QString& body, QChar escape) {
    QString value;
    for (qsizetype j = 0; j < body.size(); ++j) {
      if (body[j] != escape || j + 1 >= body.size()) {
        value += body[j];
        continue;
      }
      if (body[j + 1] == escape) {
        value += escape;
        ++j;
        continue;
      }
      const bool wide = body[j + 1] == u'+';
      const qsizetype from = j + (wide ? 2 : 1);
      const int digits = wide ? 6 : 4;
      bool ok = from + digits <= body.size();
      const char32_t code = ok ? body.mid(from, digits).toUInt(&ok, 16) : 0;
      if (!ok) {
        value += body[j];
        continue;
      }
      value += QString::fromUcs4(&code, 1);
      j = from + digits - 1;
    }
    return value;
  }

  void NumberToken() {
    qsizetype j = i_;
    if (s_[j] == u'0' && (At(j + 1) == u'x' || At(j + 1) == u'X') && IsHexDigit(At(j + 2))) {
      j += 2;
      while (j < n_ && IsHexDigit(s_[j])) ++j;
      return Emit(Kind::Number, j);
    }
    while (j < n_ && IsDigit(s_[j])) ++j;
    if (At(j) == u'.' && !(Pg() && At(j + 1) == u'.')) {
      ++j;
      while (j < n_ && IsDigit(s_[j])) ++j;
    }
    if (At(j) == u'e' || At(j) == u'E') {
      qsizetype k = j + 1;
      if (At(k) == u'+' || At(k) == u'-') ++k;
      if (IsDigit(At(k))) {
        j = k;
        while (j < n_ && IsDigit(s_[j])) ++j;
      }
    }
    Emit(Kind::Number, j);
  }

  bool InSubscript() const {
    return Pg() && !brackets_.isEmpty() && brackets_.last().subscript &&
           brackets_.last().depth == depth_;
  }

  void Colon() {
    const QChar d = At(i_ + 1);
    if (d == u':' || d == u'=') return Emit(Kind::Operator, i_ + 2);
    if (InSubscript()) return Emit(Kind::Operator, i_ + 1);
    if (IsParameterStart(d)) {
      qsizetype j = i_ + 2;
      while (j < n_ && IsParameterChar(s_[j])) ++j;
      return Emit(Kind::Parameter, j, s_.mid(i_ + 1, j - i_ - 1).toString());
    }
    if (!Pg() && (IsWordChar(d) || IsDigit(d))) return Emit(Kind::Placeholder, SqliteMarkerEnd());
    Emit(Kind::Operator, i_ + 1);
  }

  // The end of a dollar quote's opening tag at `i_`, or -1 when `$` opens none.
  qsizetype DollarTagEnd() const {
    qsizetype j = i_ + 1;
    if (j < n_ && IsWordStart(s_[j])) {
      ++j;
      while (j < n_ && (IsWordStart(s_[j]) || IsDigit(s_[j]))) ++j;
    }
    return At(j) == u'$' ? j + 1 : -1;
  }

  void Dollar() {
    const QChar d = At(i_ + 1);
    if (IsDigit(d) && !Sqlite()) {
      qsizetype j = i_ + 1;
      while (j < n_ && IsDigit(s_[j])) ++j;
      return Emit(Kind::Placeholder, j);
    }
    if (!Sqlite()) {
      if (const qsizetype tagEnd = DollarTagEnd(); tagEnd > 0) {
        const QStringView tag = s_.mid(i_, tagEnd - i_);
        const qsizetype close = s_.indexOf(tag, tagEnd);
        const qsizetype end = close < 0 ? n_ : close + tag.size();
        const QString body = s_.mid(tagEnd, (close < 0 ? n_ : close) - tagEnd).toString();
        return Emit(Pg() ? Kind::Text : Kind::Ambiguous, end, body, close >= 0);
      }
    }
    if (Pg()) return Emit(Kind::Other, i_ + 1);
    return MarkerChar();
  }

  // ?, @, #, $ outside a word: markers of SQLite's own parameters; operators on Postgres.
  void MarkerChar() {
    const QChar c = s_[i_];
    if (Pg()) return c == u'$' ? Emit(Kind::Other, i_ + 1) : OperatorToken();
    qsizetype j = i_ + 1;
    if (c == u'?') {
      while (j < n_ && IsDigit(s_[j])) ++j;
    } else {
      if (!IsWordChar(At(j))) return Emit(Sqlite() ? Kind::Other : Kind::Ambiguous, j);
      j = SqliteMarkerEnd();
    }
    Emit(Sqlite() ? Kind::Placeholder : Kind::Ambiguous, j);
  }

  // The end of SQLite's own marker ($, @, #, : and a name) at `i_`: the name may go on with
  // "::" pieces and end in "(…)" up to a blank or the first ")", so $a(') is one marker.
  qsizetype SqliteMarkerEnd() const {
    qsizetype j = i_ + 1;
    bool named = false;
    while (j < n_) {
      if (IsWordChar(s_[j])) {
        named = true;
        ++j;
      } else if (s_[j] == u'(' && named) {
        ++j;
        while (j < n_ && !IsBlank(s_[j]) && s_[j] != u')') ++j;
        if (j < n_ && s_[j] == u')') ++j;
        break;
      } else if (s_[j] == u':' && At(j + 1) == u':') {
        j += 2;
      } else {
        break;
      }
    }
    return j;
  }

  void OpenBracket() {
    if (!Pg()) return QuotedNameToken(u'[', i_, Sqlite() ? Kind::QuotedName : Kind::Ambiguous);
    // An array constructor follows ARRAY, or opens inside another one; anything else is a
    // subscript.
    const SqlToken* last = LastCode();
    bool constructor = last && last->IsWord(u"ARRAY");
    if (!constructor && last && !brackets_.isEmpty() && !brackets_.last().subscript &&
        brackets_.last().depth == depth_)
      constructor = last->kind == Kind::OpenBracket || last->kind == Kind::Comma;
    brackets_.append({!constructor, depth_});
    Emit(Kind::OpenBracket, i_ + 1);
  }

  // An operator: on Postgres a run of operator characters that stops before a comment;
  // elsewhere the engines' two- and three-character operators or one character.
  void OperatorToken() {
    qsizetype j = i_;
    if (Pg()) {
      while (j < n_ && IsPostgresOperatorChar(s_[j]) && !(j > i_ && s_[j] == u'-' && At(j + 1) == u'-') &&
             !(j > i_ && s_[j] == u'/' && At(j + 1) == u'*'))
        ++j;
      return Emit(Kind::Operator, j);
    }
    static const QStringView kLong[] = {u"->>", u"||", u"<=", u">=", u"==", u"!=",
                                        u"<>", u"<<", u">>", u"->"};
    for (QStringView op : kLong)
      if (s_.mid(i_).startsWith(op)) return Emit(Kind::Operator, i_ + op.size());
    Emit(Kind::Operator, i_ + 1);
  }

  QStringView s_;
  qsizetype n_;
  SqlEngine engine_;
  qsizetype i_ = 0;
  int depth_ = 0;
  qsizetype lastCode_ = -1;
  QList<Bracket> brackets_;
  QList<SqlToken> tokens_;
};

}  // namespace

bool SqlToken::IsWord(QStringView word) const {
  return kind == SqlTokenKind::Word && value.compare(word, Qt::CaseInsensitive) == 0;
}

bool SqlToken::IsCode() const {
  return kind != SqlTokenKind::Blank && kind != SqlTokenKind::Comment;
}

QList<SqlToken> SqlTokens(QStringView sql, SqlEngine engine) { return Lexer(sql, engine).Run(); }

QList<SqlToken> SqlCodeTokens(QStringView sql, SqlEngine engine) {
  QList<SqlToken> code;
  for (SqlToken& t : SqlTokens(sql, engine))
    if (t.IsCode()) code.append(std::move(t));
  return code;
}

QStringList SqlParameterNames(QStringView sql, SqlEngine engine) {
  QStringList names;
  for (const SqlToken& t : SqlTokens(sql, engine)) {
    if (t.kind != SqlTokenKind::Parameter) continue;
    if (!names.contains(t.value, Qt::CaseInsensitive)) names.append(t.value);
  }
  return names;
}

qsizetype FindSqlWords(const QList<SqlToken>& code, QStringView keyword, qsizetype from) {
  const QList<QStringView> words = keyword.split(u' ', Qt::SkipEmptyParts);
  if (words.isEmpty()) return -1;
  for (qsizetype i = qMax<qsizetype>(from, 0); i + words.size() <= code.size(); ++i) {
    if (code[i].depth > 0) continue;
    bool matched = true;
    for (qsizetype w = 0; w < words.size() && matched; ++w) matched = code[i + w].IsWord(words[w]);
    if (matched) return i;
  }
  return -1;
}

const SqlToken* FirstUncertain(const QList<SqlToken>& tokens) {
  for (const SqlToken& t : tokens)
    if (t.kind == SqlTokenKind::Ambiguous || !t.closed) return &t;
  return nullptr;
}

}  // namespace rtl
