#pragma once
// Money amounts in Spanish words for payment documents (cheques, certificates, letters),
// closed by the currency tag and asterisks so that nothing can be added after them; the
// report function "ValorEscrito" uses it. The number words are fixed; the currency words
// come from the company table GN_EMPRE or the "MONTO" section of Textos.ini.

#include <QString>

#include "platform/data/DataSet.h"
#include "platform/rtl/FormatFloat.h"

namespace services {

// The five currency words, kept for the life of the library and reloaded at every
// conversion.
struct TPalabrasMonto {
  QString Unidad;          // singular unit: "PESO"
  QString Unidades;        // plural unit: "PESOS"
  QString Centavos;        // cents word: "CENTAVOS"
  QString Terminal;        // closing tag: "MCTE"
  QString FormatoCentavo;  // "$U": cents in words; otherwise the first "U" is the cents in digits
};

// The currency words in use (all empty before the first load that found a source).
const TPalabrasMonto& PalabrasMonto();

// The currency-set number (starts at 0): set 1 reads the section "MONTO", any other n the
// section "MONTO<n>". It keeps its value between calls.
int ConjuntoMonto();
void SetConjuntoMonto(int conjunto);

// Loads the currency words. With `dataset` (an SClientDataSet gets the statement as its
// command text, an SQuery as its SQL text) they are the company's columns UNI_DADE,
// UNI_DADS, CEN_TAVO, TER_MINA and FOR_CTVO of GN_EMPRE, a null column giving the default
// (PESO, PESOS, CENTAVOS, MCTE, $U). Without a dataset, or when that source fails (a
// missing column, no such company, any error: never reported), they are the keys "unidad",
// "unidades", "Centavos", "terminal" and "formato_centavo" of the currency set's section
// of "C:\Zentia\Version\Textos.ini", with the same defaults, when the file exists; when it
// does not, the words stay as they were.
void CargarPalabrasMonto(int codEmpr, data::TDataSet* dataset);

// The amount in words with the words of Textos.ini (CargarPalabrasMonto(0, none)):
// "MENOS " when negative, the integer part in words, the plural unit (the singular for
// exactly one), the cents ("CON ..." and the cents word, when they are not zero), the
// closing tag and " *****". An amount that is zero to the cent reads "CERO <unit> <tag>".
// Amounts of 10^15 or more (and values that are not numbers) raise rtl::EConvertError.
QString MontoEscrito(rtl::Extended amount);

}  // namespace services
