#pragma once
// Text helpers: a phrase split into words and a text fitted to a length.

#include <QChar>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace services {

// Words of a phrase: a dynamic array of strings.
using TArrayPalabras = QStringList;

// The words of `pStFrase`, split at blanks (code 32): runs of blanks give no empty words and
// a word of only control characters is dropped; each word is kept as written (a tab inside
// or at its ends stays).
TArrayPalabras SepararPalabras(const QString& pStFrase);

// `pStCadena` fitted to `pSmLongitud` characters. Longer: `pChTruncamiento` "D" keeps the
// first characters, "I" the last. Shorter: `pChJustificacion` "D" puts `pChRelleno`
// characters before it (right-justified), "I" after it. Any other letter (lower case
// included) gives "". A length below zero counts as zero.
QString CorregirLongitud(qint16 pSmLongitud, const QString& pStCadena, QChar pChTruncamiento,
                         QChar pChRelleno, QChar pChJustificacion);

}  // namespace services
