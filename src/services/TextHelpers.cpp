/*
 * Splits a phrase into words and fits a text to a fixed length by cutting or padding it.
 */
#include "src/services/TextHelpers.h"

namespace services {

namespace {

// True when the word has something besides blanks and control characters.
bool HasText(const QString& word) {
  for (const QChar c : word) {
    if (c.unicode() > u' ') return true;
  }
  return false;
}

}  // namespace

TArrayPalabras SepararPalabras(const QString& pStFrase) {
  TArrayPalabras words;
  QString word;
  for (const QChar c : pStFrase) {
    if (c == u' ') {
      if (HasText(word)) words.append(word);
      word.clear();
    } else {
      word += c;
    }
  }
  // The last word has no blank after it to close it, so it is added here.
  if (HasText(word)) words.append(word);
  return words;
}

QString CorregirLongitud(qint16 pSmLongitud, const QString& pStCadena, QChar pChTruncamiento,
                         QChar pChRelleno, QChar pChJustificacion) {
  const qsizetype length = qMax<qsizetype>(pSmLongitud, 0);
  // An exact fit returns before the letters are looked at, so an unknown letter does no harm here.
  if (pStCadena.size() == length) return pStCadena;
  if (pStCadena.size() > length) {
    if (pChTruncamiento == u'D') return pStCadena.left(length);
    if (pChTruncamiento == u'I') return pStCadena.right(length);
    return QString();
  }
  // Length 5 with fill "0": "123" becomes "00123" for "D" and "12300" for "I".
  const QString fill(length - pStCadena.size(), pChRelleno);
  if (pChJustificacion == u'D') return fill + pStCadena;
  if (pChJustificacion == u'I') return pStCadena + fill;
  return QString();
}

}  // namespace services
