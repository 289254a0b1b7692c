/*
 * Writes string lists as one comma-separated text and reads such texts back, quoting an item where
 * its bare form would be split, dropped or misread.
 */
#include "platform/rtl/CommaText.h"

namespace rtl {

namespace {

bool NeedsQuotes(const QString& item) {
  // Unquoted, a list with one empty item would give an empty text, which reads back as no items.
  if (item.isEmpty()) return true;
  for (QChar c : item) {
    if (c.unicode() <= u' ' || c == u',' || c == u'"') return true;
  }
  return false;
}

}  // namespace

QString ToCommaText(const QStringList& items) {
  QStringList parts;
  parts.reserve(items.size());
  for (const QString& item : items) {
    if (!NeedsQuotes(item)) {
      parts.append(item);
      continue;
    }
    QString quoted = item;
    quoted.replace(u'"', QStringLiteral("\"\""));
    parts.append(u'"' + quoted + u'"');
  }
  return parts.join(u',');
}

QStringList FromCommaText(const QString& text) {
  QStringList items;
  const qsizetype n = text.size();
  qsizetype i = 0;
  auto skipBlanks = [&] {
    while (i < n && text[i].unicode() <= u' ') ++i;
  };
  skipBlanks();
  // Each pass reads one item and at most one comma: a b,,c gives a, b, an empty item and c. An
  // unclosed quote takes the rest of the text.
  while (i < n) {
    QString item;
    if (text[i] == u'"') {
      ++i;
      while (i < n) {
        if (text[i] == u'"') {
          if (i + 1 < n && text[i + 1] == u'"') {
            item += u'"';
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      while (i < n && text[i].unicode() > u' ' && text[i] != u',') item += text[i++];
    }
    items.append(item);
    skipBlanks();
    if (i < n && text[i] == u',') {
      ++i;
      skipBlanks();
      if (i >= n) items.append(QString());  // a final "," leaves an empty item
    }
  }
  return items;
}

}  // namespace rtl
