#include "server/SqlText.h"

#include <functional>

namespace server {

namespace {

bool IsNameStart(QChar c) { return c.isLetter() || c == u'_'; }
bool IsNameChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Walks a statement calling `onCode` for every character outside quotes, quoted names and
// comments. `onCode` returns how many characters it consumed (at least 1).
void Walk(const QString& s, const std::function<qsizetype(qsizetype)>& onCode) {
  const qsizetype n = s.size();
  qsizetype i = 0;
  while (i < n) {
    const QChar c = s[i];
    if (c == u'\'' || c == u'"' || c == u'`') {
      // Quoted text or name; a doubled quote stands for itself.
      qsizetype j = i + 1;
      while (j < n) {
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            j += 2;
            continue;
          }
          break;
        }
        ++j;
      }
      i = j + 1;
    } else if (c == u'[') {
      const qsizetype j = s.indexOf(u']', i + 1);
      i = j < 0 ? n : j + 1;
    } else if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      const qsizetype j = s.indexOf(u'\n', i + 2);
      i = j < 0 ? n : j + 1;
    } else if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
      i = j < 0 ? n : j + 2;
    } else {
      i += onCode(i);
    }
  }
}

// At a ":" starting a parameter, the parameter's length (colon included); else 0.
qsizetype ParameterAt(const QString& s, qsizetype i) {
  if (s[i] != u':') return 0;
  if (i > 0 && s[i - 1] == u':') return 0;
  if (i + 1 >= s.size() || !IsNameStart(s[i + 1])) return 0;
  qsizetype j = i + 2;
  while (j < s.size() && IsNameChar(s[j])) ++j;
  return j - i;
}

// Position of the first ";" outside quotes and comments, or -1.
qsizetype FirstSemicolon(const QString& s) {
  qsizetype found = -1;
  Walk(s, [&](qsizetype i) -> qsizetype {
    if (found < 0 && s[i] == u';') found = i;
    return 1;
  });
  return found;
}

// True when `s` from `from` on holds only blanks and comments.
bool OnlyBlanks(const QString& s, qsizetype from) {
  const QString rest = s.mid(from);
  bool blank = true;
  Walk(rest, [&](qsizetype i) -> qsizetype {
    if (!rest[i].isSpace()) blank = false;
    return 1;
  });
  return blank;
}

// Position of the first character outside leading blanks and comments.
qsizetype CodeStart(const QString& s) {
  qsizetype i = 0;
  const qsizetype n = s.size();
  while (i < n) {
    if (s[i].isSpace()) {
      ++i;
    } else if (s[i] == u'-' && i + 1 < n && s[i + 1] == u'-') {
      const qsizetype j = s.indexOf(u'\n', i + 2);
      i = j < 0 ? n : j + 1;
    } else if (s[i] == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const qsizetype j = s.indexOf(QStringLiteral("*/"), i + 2);
      i = j < 0 ? n : j + 2;
    } else {
      break;
    }
  }
  return i;
}

// The word (letters, digits, "_") starting at `i`.
QString WordAt(const QString& s, qsizetype i) {
  qsizetype j = i;
  while (j < s.size() && (s[j].isLetterOrNumber() || s[j] == u'_')) ++j;
  return s.mid(i, j - i);
}

}  // namespace

QStringList ParameterNames(const QString& statement) {
  QStringList names;
  Walk(statement, [&](qsizetype i) -> qsizetype {
    const qsizetype length = ParameterAt(statement, i);
    if (length == 0) return 1;
    names.append(statement.mid(i + 1, length - 1).toUpper());
    return length;
  });
  return names;
}

QStringList DistinctParameterNames(const QString& statement) {
  QStringList names;
  for (const QString& name : ParameterNames(statement)) {
    if (!names.contains(name)) names.append(name);
  }
  return names;
}

PositionalStatement ToPositional(const QString& statement, const QString& marker) {
  PositionalStatement result;
  qsizetype copied = 0;
  Walk(statement, [&](qsizetype i) -> qsizetype {
    const qsizetype length = ParameterAt(statement, i);
    if (length == 0) return 1;
    result.text += QStringView(statement).mid(copied, i - copied);
    result.text += marker;
    result.names.append(statement.mid(i + 1, length - 1).toUpper());
    copied = i + length;
    return length;
  });
  result.text += QStringView(statement).mid(copied);
  return result;
}

bool HasSecondStatement(const QString& statement) {
  const qsizetype semicolon = FirstSemicolon(statement);
  return semicolon >= 0 && !OnlyBlanks(statement, semicolon + 1);
}

QString WithoutFinalSemicolon(const QString& statement) {
  const qsizetype semicolon = FirstSemicolon(statement);
  if (semicolon < 0 || !OnlyBlanks(statement, semicolon + 1)) return statement;
  return statement.left(semicolon);
}

QString FirstKeyword(const QString& statement) {
  return WordAt(statement, CodeStart(statement)).toUpper();
}

QString WithDeleteFrom(const QString& statement) {
  const qsizetype start = CodeStart(statement);
  const QString first = WordAt(statement, start);
  if (first.compare(QLatin1String("DELETE"), Qt::CaseInsensitive) != 0) return statement;
  qsizetype i = start + first.size();
  if (i >= statement.size() || !statement[i].isSpace()) return statement;
  while (i < statement.size() && statement[i].isSpace()) ++i;
  const QString next = WordAt(statement, i);
  if (next.compare(QLatin1String("FROM"), Qt::CaseInsensitive) == 0) return statement;
  if (i >= statement.size()) return statement;
  QString result = statement;
  result.insert(i, QLatin1String("FROM "));
  return result;
}

}  // namespace server
