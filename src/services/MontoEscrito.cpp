/*
 * Writes an amount in Spanish words by splitting it into whole units and cents, spelling the whole
 * part in groups of three digits and adding the currency words. Those words live in one shared
 * set, filled from a company row or from the ini file, and each conversion reloads it from the ini
 * file before use. The currency-set number, also shared, picks the ini section and so must be set
 * before the conversion. The helpers end their text with a blank, so pieces can simply be joined.
 */
#include "src/services/MontoEscrito.h"

#include <QFileInfo>
#include <cmath>
#include <exception>

#include "platform/data/SClientDataSet.h"
#include "platform/data/SQuery.h"
#include "platform/rtl/Exceptions.h"
#include "platform/win/IniFile.h"
#include "platform/win/ZentiaPath.h"

namespace services {

namespace {

const char* const kTextos = "C:\\Zentia\\Version\\Textos.ini";

// The number words; index 0 is unused.
const char* const kUnits[10] = {"",      "UN",   "DOS",   "TRES", "CUATRO",
                                "CINCO", "SEIS", "SIETE", "OCHO", "NUEVE"};
const char* const kTens[10] = {"",          "DIEZ",    "VEINTE",  "TREINTA", "CUARENTA",
                               "CINCUENTA", "SESENTA", "SETENTA", "OCHENTA", "NOVENTA"};
const char* const kHundreds[10] = {
    "",           "CIEN",        "DOSCIENTOS",  "TRESCIENTOS", "CUATROCIENTOS",
    "QUINIENTOS", "SEISCIENTOS", "SETECIENTOS", "OCHOCIENTOS", "NOVECIENTOS"};
// Indexed by the number minus 10, so 11 is entry 1; 10 itself comes from kTens.
const char* const kTeens[10] = {"",       "ONCE",      "DOCE",       "TRECE",     "CATORCE",
                                "QUINCE", "DIECISEIS", "DIECISIETE", "DIECIOCHO", "DIECINUEVE"};

// Ties one currency word to its company column, its ini key and its default. The member pointer
// lets a single loop fill the whole struct from either source.
struct Defaults {
  const char* column;
  const char* key;
  const char* value;
  QString TPalabrasMonto::*word;
};

const Defaults kWords[5] = {
    {"UNI_DADE", "unidad", "PESO", &TPalabrasMonto::Unidad},
    {"UNI_DADS", "unidades", "PESOS", &TPalabrasMonto::Unidades},
    {"CEN_TAVO", "Centavos", "CENTAVOS", &TPalabrasMonto::Centavos},
    {"TER_MINA", "terminal", "MCTE", &TPalabrasMonto::Terminal},
    {"FOR_CTVO", "formato_centavo", "$U", &TPalabrasMonto::FormatoCentavo},
};

// The single shared set; a reference to it shows the values of any later load.
TPalabrasMonto& Words() {
  static TPalabrasMonto words;
  return words;
}

int& CurrencySet() {
  static int set = 0;
  return set;
}

QString Latin(const char* text) { return QString::fromLatin1(text); }

// A group of three digits (1 to 999) in words, every word followed by one blank.
QString Group(int g) {
  QString text;
  const int hundreds = g / 100, rest = g % 100;
  if (hundreds == 1) {
    // Exactly 100 is CIEN and 101 to 199 start with CIENTO, which carries two blanks: 121 gives
    // "CIENTO  VEINTIUN ".
    text += rest == 0 ? QStringLiteral("CIEN ") : QStringLiteral("CIENTO  ");
  } else if (hundreds > 1) {
    text += Latin(kHundreds[hundreds]) + u' ';
  }
  if (rest == 0) return text;
  if (rest < 10) {
    text += Latin(kUnits[rest]);
  } else if (rest % 10 == 0) {
    text += Latin(kTens[rest / 10]);
  } else if (rest < 20) {
    text += Latin(kTeens[rest - 10]);
  } else if (rest < 30) {
    text += QStringLiteral("VEINTI") + Latin(kUnits[rest - 20]);
  } else {
    text += Latin(kTens[rest / 10]) + QStringLiteral(" Y ") + Latin(kUnits[rest % 10]);
  }
  return text + u' ';
}

// A whole number below 10^15 in words ("" for 0).
QString Integer(quint64 n) {
  if (n == 0) return QString();
  const qsizetype digits = QString::number(n).size();
  constexpr quint64 kBillion = 1000000000000ULL;
  // The amount limit keeps the billions to three digits, as Group needs. 2000000000000 gives "DOS
  // BILLONES DE "; a nonzero remainder is spelled by one recursive call, which counts its own
  // digits.
  if (digits >= 13) {
    // The billions, then the twelve lower digits as a number of their own.
    const quint64 billions = n / kBillion, lower = n % kBillion;
    return Group(int(billions)) +
           (digits == 13 && billions == 1 ? QStringLiteral("BILLON ")
                                          : QStringLiteral("BILLONES ")) +
           (lower == 0 ? QStringLiteral("DE ") : Integer(lower));
  }
  const int units = int(n % 1000), thousands = int(n / 1000 % 1000);
  const int millions = int(n / 1000000 % 1000), thousandMillions = int(n / 1000000000 % 1000);
  QString text;
  if (thousandMillions != 0) text += Group(thousandMillions) + QStringLiteral("MIL ");
  // The digit count decides, not the millions group, because 2000000000 has no millions of its own
  // yet must read "DOS MIL MILLONES DE ". The singular is kept for numbers from 1000000 to
  // 1999999.
  if (digits >= 7) {
    if (millions != 0) text += Group(millions);
    text += digits == 7 && millions == 1 ? QStringLiteral("MILLON ") : QStringLiteral("MILLONES ");
  }
  if (thousands != 0) text += Group(thousands) + QStringLiteral("MIL ");
  // DE links a round number of millions to the currency: "TRES MILLONES DE " and then "PESOS".
  if (digits >= 7 && thousands == 0 && units == 0) text += QStringLiteral("DE ");
  if (units != 0) text += Group(units);
  return text;
}

// The cents part ("" for none).
QString Cents(int cents, const TPalabrasMonto& words) {
  if (cents <= 0) return QString();
  const QString& format = words.FormatoCentavo;
  if (format == QLatin1String("$U")) {
    return QStringLiteral("CON ") + Group(cents) + words.Centavos + u' ';
  }
  QString digits = QString::number(cents);
  const qsizetype u = format.indexOf(u'U');
  // Only the first U is replaced, in a copy: format "U/100" with 5 cents gives "5/100". A format
  // without U leaves the bare digits.
  if (u >= 0) digits = QString(format).replace(u, 1, digits);
  return QStringLiteral("CON ") + digits + u' ' + words.Centavos + u' ';
}

// The words of the company `codEmpr` read through `dataset`; false when that source fails.
bool FromCompany(int codEmpr, data::TDataSet& dataset) {
  try {
    // The dataset is closed before its statement is replaced, and it is left open after a
    // successful read.
    dataset.Close();
    const QString sql =
        QStringLiteral(
            "SELECT UNI_DADE, UNI_DADS, CEN_TAVO, TER_MINA, FOR_CTVO  FROM GN_EMPRE WHERE "
            "COD_EMPR = ") +
        QString::number(codEmpr);
    if (auto* client = qobject_cast<data::SClientDataSet*>(&dataset)) {
      client->SetCommandText(sql);
    } else if (auto* query = qobject_cast<data::SQuery*>(&dataset)) {
      query->SetSQLText(sql);
    } else {
      return false;
    }
    dataset.Open();
    if (dataset.IsEmpty()) return false;
    // Values are gathered in a local copy, so a missing column or an error halfway leaves the
    // shared words unchanged.
    TPalabrasMonto read;
    for (const Defaults& d : kWords) {
      const data::TField* field = dataset.FindField(Latin(d.column));
      if (!field) return false;
      // Only a null takes the default; an empty string in the column is kept as it is.
      read.*d.word = field->IsNull() ? Latin(d.value) : field->AsString();
    }
    Words() = read;
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

const TPalabrasMonto& PalabrasMonto() { return Words(); }

int ConjuntoMonto() { return CurrencySet(); }

void SetConjuntoMonto(int conjunto) { CurrencySet() = conjunto; }

void CargarPalabrasMonto(int codEmpr, data::TDataSet* dataset) {
  if (dataset && FromCompany(codEmpr, *dataset)) return;
  if (!QFileInfo::exists(win::MapPath(Latin(kTextos)))) return;
  const win::TIniFile ini(Latin(kTextos));
  const int set = ConjuntoMonto();
  // Set 1 reads "MONTO" and set 2 "MONTO2"; the starting value 0 reads "MONTO0".
  const QString section = QStringLiteral("MONTO") + (set == 1 ? QString() : QString::number(set));
  for (const Defaults& d : kWords) {
    Words().*d.word = ini.ReadString(section, Latin(d.key), Latin(d.value));
  }
}

QString MontoEscrito(rtl::Extended amount) {
  // The finite test is needed because a NaN would pass the size comparison. The limit also keeps
  // the whole part within quint64.
  if (!std::isfinite(amount) || std::fabs(amount) >= 1e15L) {
    throw rtl::EConvertError(
        QStringLiteral("No se puede escribir en letras el monto %1: debe ser menor que mil "
                       "billones")
            .arg(rtl::FloatToStr(amount)));
  }
  // When the ini file exists, this replaces words loaded earlier from a company; otherwise they
  // stay in use.
  CargarPalabrasMonto(0, nullptr);
  const TPalabrasMonto& words = Words();
  const rtl::Extended absolute = std::fabs(amount);
  const rtl::Extended whole = std::trunc(absolute);
  const auto n = static_cast<quint64>(whole);
  // Halves to even; a fraction that rounds to 100 stays one hundred cents.
  const int cents = int(std::nearbyint((absolute - whole) * 100));
  // Tested after rounding, so -0.001 reads as CERO without MENOS; this form has no closing
  // asterisks.
  if (n == 0 && cents == 0) {
    return QStringLiteral("CERO ") + words.Unidades + u' ' + words.Terminal;
  }
  const QString& unit = n == 1 && !words.Unidad.isEmpty() ? words.Unidad : words.Unidades;
  // With the default words, 1234.50 gives "UN MIL DOSCIENTOS TREINTA Y CUATRO PESOS CON CINCUENTA
  // CENTAVOS  MCTE *****"; the double blank comes from the one that ends the cents and the one
  // added here.
  return (amount < 0 ? QStringLiteral("MENOS ") : QString()) + Integer(n) + unit + u' ' +
         Cents(cents, words) + u' ' + words.Terminal + QStringLiteral(" *****");
}

}  // namespace services
