/*
 * Converts text to integers and floating-point numbers, and integers to text. Two parsers do the
 * reading, ParseInteger for both integer widths and ParseFloat for real numbers; they report
 * failure as false and write their result only on success. The public functions wrap them in three
 * ways: throwing EConvertError, returning false, or returning a default. Float overloads without
 * settings use the process-wide FormatSettings(), so a change there alters what they accept.
 */
#include "platform/rtl/NumberConversions.h"

#include <locale.h>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/rtl/Exceptions.h"

namespace rtl {
namespace {

// The value 0 to 15 of a hexadecimal digit in either case, or -1, which makes ParseInteger refuse
// the text.
int HexValue(QChar c) {
  if (c >= u'0' && c <= u'9') return c.unicode() - u'0';
  if (c >= u'a' && c <= u'f') return c.unicode() - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c.unicode() - u'A' + 10;
  return -1;
}

// Reads an integer of `bits` (32 or 64) bits. Decimal numbers must fit the signed range;
// hexadecimal ones take the full width and are read as two's complement.
bool ParseInteger(const QString& text, int bits, qint64& result) {
  const qsizetype n = text.size();
  // Only leading blanks are skipped; one after the sign or at the end fails as a non-digit.
  qsizetype i = 0;
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  int base = 10;
  if (i < n && text[i] == u'$') {
    base = 16;
    ++i;
  } else if (i + 1 < n && text[i] == u'0' && (text[i + 1] == u'x' || text[i + 1] == u'X')) {
    base = 16;
    i += 2;
  }
  // Refuses text with no digits after the sign and prefix, such as "", "-", "$" or "0x". A lone
  // "0" is not taken for a prefix and still reads as zero.
  if (i == n) return false;
  const std::uint64_t signedMax = (std::uint64_t{1} << (bits - 1)) - 1;
  // The 64-bit case is separate because shifting a 64-bit value by 64 is undefined. A decimal
  // minus allows one more, since the signed minimum has no positive counterpart.
  const std::uint64_t limit =
      base == 16 ? (bits == 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bits) - 1)
                 : signedMax + (negative ? 1 : 0);
  std::uint64_t value = 0;
  for (; i < n; ++i) {
    const int digit = base == 16
                          ? HexValue(text[i])
                          : (text[i] >= u'0' && text[i] <= u'9' ? text[i].unicode() - u'0' : -1);
    if (digit < 0) return false;
    // Tests before multiplying, so `value` cannot wrap. For 32 bits and 214748364 so far, digit 7
    // gives 2147483640 / 10 = 214748364 and passes; digit 8 gives 214748363 and is refused, unless
    // a minus raised the limit.
    if (value > (limit - static_cast<std::uint64_t>(digit)) / static_cast<unsigned>(base)) {
      return false;
    }
    value = value * static_cast<unsigned>(base) + static_cast<std::uint64_t>(digit);
  }
  // Negation and the narrowing wrap modulo 2^bits: a hexadecimal number's top bit is
  // its sign.
  const std::uint64_t pattern = negative ? 0 - value : value;
  // The 32-bit path keeps the low half and then extends its sign, so "$FFFFFFFF" gives -1, while
  // the 64-bit path reads the same text as 4294967295.
  result = bits == 32 ? static_cast<std::int32_t>(static_cast<std::uint32_t>(pattern))
                      : static_cast<std::int64_t>(pattern);
  return true;
}

// Parses the C-locale number `ascii` whatever the process locale says.
long double ParseCNumber(const std::string& ascii) {
  // Created once, on first use, and kept for the life of the process. No end pointer is needed
  // below because ParseFloat passes on only text whose form it has already checked.
  static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", locale_t{});
  return strtold_l(ascii.c_str(), nullptr, cLocale);
}

// Checks the form itself and rebuilds the number in ASCII with a point as the decimal mark: when
// DecimalSeparator is a comma, "1,5E3" becomes "1.5e3" and gives 1500. Thousands separators are
// not skipped, so "1.234,5" is refused under those settings.
bool ParseFloat(const QString& text, Extended& result, const TFormatSettings& settings) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && text[begin] == u' ') ++begin;
  while (end > begin && text[end - 1] == u' ') --end;
  std::string ascii;
  qsizetype i = begin;
  if (i < end && (text[i] == u'+' || text[i] == u'-')) {
    ascii += static_cast<char>(text[i].unicode());
    ++i;
  }
  // Copies a run of digits, possibly none, and returns its length; it advances `i` and extends
  // `ascii` in the enclosing function.
  auto readDigits = [&] {
    int count = 0;
    while (i < end && text[i] >= u'0' && text[i] <= u'9') {
      ascii += static_cast<char>(text[i].unicode());
      ++i;
      ++count;
    }
    return count;
  };
  int mantissaDigits = readDigits();
  if (i < end && text[i] == settings.DecimalSeparator) {
    ascii += '.';
    ++i;
    mantissaDigits += readDigits();
  }
  // Digits on one side of the separator are enough: "5." and ".5" pass with a point as separator,
  // while "." alone, "INF" and "NAN" stop here.
  if (mantissaDigits == 0) return false;
  if (i < end && (text[i] == u'e' || text[i] == u'E')) {
    ascii += 'e';
    ++i;
    if (i < end && (text[i] == u'+' || text[i] == u'-')) {
      ascii += static_cast<char>(text[i].unicode());
      ++i;
    }
    if (readDigits() == 0) return false;
  }
  if (i != end) return false;
  const long double value = ParseCNumber(ascii);
  // Words for infinity never get this far, so an infinite value means the number overflowed
  // Extended.
  if (std::isinf(value)) return false;
  result = value;
  return true;
}

[[noreturn]] void NotAnInteger(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' no es un valor entero válido").arg(text));
}

[[noreturn]] void NotAFloat(const QString& text) {
  throw EConvertError(QStringLiteral("'%1' no es un valor de punto flotante válido").arg(text));
}

}  // namespace

QString IntToStr(qint64 value) { return QString::number(value); }

int StrToInt(const QString& text) {
  int result = 0;
  if (!TryStrToInt(text, result)) NotAnInteger(text);
  return result;
}

bool TryStrToInt(const QString& text, int& result) {
  qint64 value = 0;
  if (!ParseInteger(text, 32, value)) return false;
  // Loses nothing, as ParseInteger has already kept the value within 32 bits.
  result = static_cast<int>(value);
  return true;
}

int StrToIntDef(const QString& text, int defaultValue) {
  int result = defaultValue;
  return TryStrToInt(text, result) ? result : defaultValue;
}

qint64 StrToInt64(const QString& text) {
  qint64 result = 0;
  if (!TryStrToInt64(text, result)) NotAnInteger(text);
  return result;
}

bool TryStrToInt64(const QString& text, qint64& result) { return ParseInteger(text, 64, result); }

qint64 StrToInt64Def(const QString& text, qint64 defaultValue) {
  qint64 result = defaultValue;
  return TryStrToInt64(text, result) ? result : defaultValue;
}

Extended StrToFloat(const QString& text) { return StrToFloat(text, FormatSettings()); }

Extended StrToFloat(const QString& text, const TFormatSettings& settings) {
  Extended result = 0;
  if (!ParseFloat(text, result, settings)) NotAFloat(text);
  return result;
}

bool TryStrToFloat(const QString& text, Extended& result) {
  return TryStrToFloat(text, result, FormatSettings());
}

bool TryStrToFloat(const QString& text, Extended& result, const TFormatSettings& settings) {
  return ParseFloat(text, result, settings);
}

bool TryStrToFloat(const QString& text, double& result) {
  return TryStrToFloat(text, result, FormatSettings());
}

bool TryStrToFloat(const QString& text, double& result, const TFormatSettings& settings) {
  Extended value = 0;
  if (!ParseFloat(text, value, settings)) return false;
  // A finite Extended can still exceed double: "1E400" fits the 80-bit type but is refused here,
  // leaving `result` unchanged.
  if (std::fabs(value) > std::numeric_limits<double>::max()) return false;
  result = static_cast<double>(value);
  return true;
}

Extended StrToFloatDef(const QString& text, Extended defaultValue) {
  return StrToFloatDef(text, defaultValue, FormatSettings());
}

// The default comes back for malformed and overflowing text alike, so a caller cannot tell it from
// the same number read successfully.
Extended StrToFloatDef(const QString& text, Extended defaultValue,
                       const TFormatSettings& settings) {
  Extended result = defaultValue;
  return ParseFloat(text, result, settings) ? result : defaultValue;
}

}  // namespace rtl
