#include "platform/rtl/FormatFloat.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <QStringView>

namespace rtl {
namespace {

// The runtime reads an extended value as 18 significant decimal digits before any
// further rounding.
constexpr int kMaxDigits = 18;
// FormatFloat rounds on a 15-digit form so that binary noise does not decide.
constexpr int kPatternDigits = 15;
// FormatFloat falls back to the general format beyond this many integer digits.
constexpr int kMaxPatternIntegerDigits = 18;

__extension__ using UInt128 = unsigned __int128;

// A decimal number: 0.digits x 10^exponent. Digits carry no leading or trailing zeros;
// zero has no digits.
struct Decimal {
  bool negative = false;
  int size = 0;
  int exponent = 0;
  char digits[48];

  bool IsZero() const { return size == 0; }
  // The digit at `position` counted from the first significant one; zero outside them.
  char DigitAt(int position) const {
    return position < 0 || position >= size ? '0' : digits[position];
  }
  void Push(char digit) { digits[size++] = digit; }
};

void StripTrailingZeros(Decimal& d) {
  while (d.size > 0 && d.digits[d.size - 1] == '0') --d.size;
  if (d.size == 0) d.exponent = 0;
}

// Keeps the first `keep` digits, rounding half away from zero.
void RoundToDigits(Decimal& d, int keep) {
  if (d.size <= keep) return;
  if (keep < 0) {
    d.size = 0;
    d.exponent = 0;
    return;
  }
  const bool up = d.digits[keep] >= '5';
  d.size = keep;
  if (up) {
    int i = keep - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
      d.digits[0] = '1';
      d.size = 1;
      d.exponent += 1;
    } else {
      ++d.digits[i];
      d.size = i + 1;
    }
  }
  StripTrailingZeros(d);
}

// Rounds to `decimals` digits after the point.
void RoundToDecimals(Decimal& d, int decimals) {
  if (d.IsZero()) return;
  RoundToDigits(d, d.exponent + decimals);
}

// The first 19 significant digits of `magnitude` (finite, nonzero), read exactly from its
// binary form; false when it is too large or too small for 128-bit arithmetic.
bool ExactDigits(Extended magnitude, Decimal& d) {
  constexpr int kWanted = kMaxDigits + 1;  // one more decides the rounding
  int binaryExponent = 0;
  const Extended fraction = std::frexp(magnitude, &binaryExponent);
  const auto mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 64));
  const int shift = 64 - binaryExponent;  // magnitude = mantissa / 2^shift
  if (shift < -63 || shift > 124) return false;
  UInt128 integer = 0;
  UInt128 rest = 0;
  if (shift <= 0) {
    integer = static_cast<UInt128>(mantissa) << -shift;
  } else {
    integer = static_cast<UInt128>(mantissa) >> shift;
    rest = static_cast<UInt128>(mantissa) & ((static_cast<UInt128>(1) << shift) - 1);
  }
  d.size = 0;
  d.exponent = 0;
  if (integer != 0) {
    char reversed[40];
    int count = 0;
    constexpr std::uint64_t kTen19 = 10000000000000000000ULL;
    auto writeReversed = [&](std::uint64_t part, bool pad) {
      int written = 0;
      while (part != 0 || (pad && written < 19)) {
        reversed[count++] = static_cast<char>('0' + part % 10);
        part /= 10;
        ++written;
      }
    };
    if (integer >> 64 == 0) {
      writeReversed(static_cast<std::uint64_t>(integer), false);
    } else {
      writeReversed(static_cast<std::uint64_t>(integer % kTen19), true);
      writeReversed(static_cast<std::uint64_t>(integer / kTen19), false);
    }
    d.exponent = count;
    for (int i = count - 1; i >= 0 && d.size < kWanted; --i) d.Push(reversed[i]);
  }
  // The fraction, a digit per multiplication by ten.
  while (d.size < kWanted && rest != 0) {
    rest *= 10;
    const char digit = static_cast<char>('0' + static_cast<int>(rest >> shift));
    rest &= (static_cast<UInt128>(1) << shift) - 1;
    if (d.size == 0 && digit == '0') {
      --d.exponent;
    } else {
      d.Push(digit);
    }
  }
  return true;
}

// Forty digits printed by the C library, for magnitudes beyond the exact path: far more
// than the 64-bit mantissa holds, so rounding them to 18 is exact rounding.
void PrintedDigits(Extended magnitude, Decimal& d) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "%.39Le", magnitude);
  const char* p = buffer;
  d.size = 0;
  for (; *p != 'e' && *p != '\0'; ++p) {
    if (*p >= '0' && *p <= '9' && d.size < static_cast<int>(sizeof d.digits)) d.Push(*p);
  }
  d.exponent = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;
}

// The finite `value` as at most `significant` (<= 18) digits.
Decimal DecimalOf(Extended value, int significant) {
  Decimal d;
  d.negative = std::signbit(value);
  if (value == 0) return d;
  const Extended magnitude = std::fabs(value);
  if (!ExactDigits(magnitude, d)) PrintedDigits(magnitude, d);
  StripTrailingZeros(d);
  RoundToDigits(d, kMaxDigits);
  if (significant < kMaxDigits) RoundToDigits(d, significant);
  return d;
}

QString NonFinite(Extended value) {
  if (std::isnan(value)) return QStringLiteral("NAN");
  return value < 0 ? QStringLiteral("-INF") : QStringLiteral("INF");
}

// Appends `count` digits, digit(i) for each, with a thousands separator after every
// digit that leaves a multiple of three behind it (none when `separator` is null).
template <typename DigitFn>
void AppendDigits(QString& text, int count, QChar separator, DigitFn digit) {
  for (int i = 0; i < count; ++i) {
    text += QLatin1Char(digit(i));
    const int remaining = count - 1 - i;
    if (!separator.isNull() && remaining > 0 && remaining % 3 == 0) text += separator;
  }
}

void AppendNumber(QString& text, int value, int minDigits) {
  char buffer[16];
  int count = 0;
  do {
    buffer[count++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value != 0);
  for (int i = count; i < minDigits; ++i) text += u'0';
  while (count > 0) text += QLatin1Char(buffer[--count]);
}

// General format: `precision` significant digits, fixed unless the exponent is out of
// range, at least `expDigits` exponent digits.
QString General(Extended value, int precision, int expDigits, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFinite(value);
  const Decimal d = DecimalOf(value, precision);
  if (d.IsZero()) return QStringLiteral("0");
  QString text;
  text.reserve(32);
  if (d.negative) text += u'-';
  if (d.exponent > precision || d.exponent < -3) {
    text += QLatin1Char(d.digits[0]);
    if (d.size > 1) {
      text += settings.DecimalSeparator;
      text += QLatin1String(d.digits + 1, d.size - 1);
    }
    const int exponent = d.exponent - 1;
    text += u'E';
    if (exponent < 0) text += u'-';
    AppendNumber(text, std::abs(exponent), expDigits);
    return text;
  }
  if (d.exponent <= 0) {
    text += u'0';
  } else {
    AppendDigits(text, d.exponent, QChar(), [&](int i) { return d.DigitAt(i); });
  }
  if (d.size > d.exponent) {
    text += settings.DecimalSeparator;
    for (int i = d.exponent; i < d.size; ++i) text += QLatin1Char(d.DigitAt(i));
  }
  return text;
}

// ---- FormatFloat patterns ----

enum class TokenKind { Literal, Digit, Point, Exponent };

struct Token {
  TokenKind kind;
  QString text;             // Literal: the text; Exponent: the letter
  bool integer = false;     // Digit: before the point
  bool signAlways = false;  // Exponent: "E+"
  int minDigits = 0;        // Exponent: minimum digits
};

struct Pattern {
  bool empty = true;
  std::vector<Token> tokens;
  int integerPlaces = 0;
  int decimalPlaces = 0;
  int minInteger = 0;  // digits always written before the point
  int minDecimal = 0;  // digits always written after the point
  bool grouping = false;
  bool scientific = false;
};

Pattern ParsePattern(QStringView section) {
  Pattern pattern;
  pattern.empty = section.isEmpty();
  bool pointSeen = false;
  bool exponentSeen = false;
  int firstIntegerZero = -1;
  QString literal;
  auto flushLiteral = [&] {
    if (literal.isEmpty()) return;
    pattern.tokens.push_back({TokenKind::Literal, literal});
    literal.clear();
  };
  const qsizetype n = section.size();
  for (qsizetype i = 0; i < n; ++i) {
    const QChar c = section[i];
    if (c == u'\'' || c == u'"') {
      qsizetype close = section.indexOf(c, i + 1);
      if (close < 0) close = n;
      literal += section.mid(i + 1, close - i - 1);
      i = close;
      continue;
    }
    // After the exponent the number is complete: the rest is text.
    if (exponentSeen) {
      literal += c;
      continue;
    }
    if (c == u'0' || c == u'#') {
      flushLiteral();
      Token token{TokenKind::Digit, QString()};
      token.integer = !pointSeen;
      if (!pointSeen) {
        if (c == u'0' && firstIntegerZero < 0) firstIntegerZero = pattern.integerPlaces;
        ++pattern.integerPlaces;
      } else {
        ++pattern.decimalPlaces;
        if (c == u'0') pattern.minDecimal = pattern.decimalPlaces;
      }
      pattern.tokens.push_back(token);
    } else if (c == u'.') {
      if (!pointSeen) {
        flushLiteral();
        pattern.tokens.push_back({TokenKind::Point, QString()});
        pointSeen = true;
      }
    } else if (c == u',') {
      if (!pointSeen) pattern.grouping = true;
    } else if ((c == u'E' || c == u'e') && i + 1 < n &&
               (section[i + 1] == u'+' || section[i + 1] == u'-')) {
      flushLiteral();
      Token token{TokenKind::Exponent, QString(c)};
      token.signAlways = section[i + 1] == u'+';
      qsizetype j = i + 2;
      while (j < n && j < i + 6 && section[j] == u'0') ++j;
      token.minDigits = std::max<int>(1, static_cast<int>(j - (i + 2)));
      pattern.tokens.push_back(token);
      pattern.scientific = true;
      exponentSeen = true;
      i = j - 1;
    } else {
      literal += c;
    }
  }
  flushLiteral();
  if (firstIntegerZero >= 0) pattern.minInteger = pattern.integerPlaces - firstIntegerZero;
  return pattern;
}

// A format split into its sections (positive, negative, zero) at the semicolons outside
// quotes, each parsed.
struct CompiledFormat {
  QString format;
  std::array<Pattern, 3> sections;
};

CompiledFormat Compile(const QString& format) {
  CompiledFormat compiled;
  compiled.format = format;
  int section = 0;
  qsizetype begin = 0;
  QChar quote;
  const qsizetype n = format.size();
  qsizetype i = 0;
  for (; i < n; ++i) {
    const QChar c = format[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'\'' || c == u'"') {
      quote = c;
    } else if (c == u';') {
      compiled.sections[section] = ParsePattern(QStringView(format).mid(begin, i - begin));
      begin = i + 1;
      // A third semicolon ends the zero section; the rest is ignored.
      if (++section == 3) break;
    }
  }
  if (section < 3) compiled.sections[section] = ParsePattern(QStringView(format).mid(begin));
  return compiled;
}

// Grids format whole columns with one pattern: the last few formats stay parsed, per
// thread.
const CompiledFormat& Compiled(const QString& format) {
  constexpr int kCacheSize = 8;
  thread_local std::array<CompiledFormat, kCacheSize> cache;
  thread_local std::array<bool, kCacheSize> used{};
  thread_local int next = 0;
  for (int i = 0; i < kCacheSize; ++i) {
    if (used[i] && cache[i].format == format) return cache[i];
  }
  const int slot = next;
  next = (next + 1) % kCacheSize;
  cache[slot] = Compile(format);
  used[slot] = true;
  return cache[slot];
}

// Writes `value` (15 digits, sign ignored) with `pattern`; `roundedToZero` tells whether
// nothing but zeros was left.
QString Render(const Pattern& pattern, const Decimal& value, const TFormatSettings& settings,
               bool& roundedToZero) {
  Decimal r = value;
  int integerLength = 0;  // integer digits written
  int integerOffset = 0;  // leading zeros before r's first digit
  int fractionStart = 0;  // position in r of the first digit after the point
  int exponent = 0;
  if (pattern.scientific) {
    RoundToDigits(r, std::max(1, pattern.integerPlaces + pattern.decimalPlaces));
    if (r.IsZero()) {
      integerLength = std::max(pattern.minInteger, pattern.integerPlaces > 0 ? 1 : 0);
    } else {
      integerLength = pattern.integerPlaces;
      fractionStart = pattern.integerPlaces;
      exponent = r.exponent - pattern.integerPlaces;
    }
  } else {
    RoundToDecimals(r, pattern.decimalPlaces);
    const int digits = std::max(r.exponent, 0);
    integerLength = std::max(digits, pattern.minInteger);
    integerOffset = integerLength - digits;
    fractionStart = r.exponent;
  }
  roundedToZero = r.IsZero();
  const int fractionLength =
      std::max(pattern.minDecimal, std::clamp(r.size - fractionStart, 0, pattern.decimalPlaces));
  auto integerDigit = [&](int index) {
    return index < integerOffset ? '0' : r.DigitAt(index - integerOffset);
  };

  const int extra = integerLength - pattern.integerPlaces;
  const QChar separator = pattern.grouping ? settings.ThousandSeparator : QChar();
  QString text;
  text.reserve(48);
  auto writeIntegerDigit = [&](int index) {
    text += QLatin1Char(integerDigit(index));
    const int remaining = integerLength - 1 - index;
    if (!separator.isNull() && remaining > 0 && remaining % 3 == 0) text += separator;
  };
  // Integer digits beyond the placeholders go before the first placeholder or the point.
  bool overflowWritten = false;
  auto writeOverflow = [&] {
    if (overflowWritten) return;
    overflowWritten = true;
    for (int i = 0; i < extra; ++i) writeIntegerDigit(i);
  };
  int integerPlace = 0;
  int decimalPlace = 0;
  for (const Token& token : pattern.tokens) {
    switch (token.kind) {
      case TokenKind::Literal:
        text += token.text;
        break;
      case TokenKind::Digit:
        writeOverflow();
        if (token.integer) {
          const int index = integerPlace + extra;
          if (index >= 0) writeIntegerDigit(index);
          ++integerPlace;
        } else {
          if (decimalPlace < fractionLength) {
            text += QLatin1Char(r.DigitAt(fractionStart + decimalPlace));
          }
          ++decimalPlace;
        }
        break;
      case TokenKind::Point:
        writeOverflow();
        if (fractionLength > 0) text += settings.DecimalSeparator;
        break;
      case TokenKind::Exponent:
        writeOverflow();
        text += token.text;
        if (exponent < 0) {
          text += u'-';
        } else if (token.signAlways) {
          text += u'+';
        }
        AppendNumber(text, std::abs(exponent), token.minDigits);
        break;
    }
  }
  return text;
}

}  // namespace

QString FormatFloat(const QString& format, Extended value) {
  return FormatFloat(format, value, FormatSettings());
}

QString FormatFloat(const QString& format, Extended value, const TFormatSettings& settings) {
  if (!std::isfinite(value)) return NonFinite(value);
  const CompiledFormat& compiled = Compiled(format);
  const Pattern& positive = compiled.sections[0];
  const Pattern& negative = compiled.sections[1];
  const Pattern& zero = compiled.sections[2];

  const Decimal d = DecimalOf(value, kPatternDigits);
  const Pattern* section = &positive;
  bool minus = false;
  if (d.IsZero()) {
    if (!zero.empty) section = &zero;
  } else if (d.negative) {
    if (!negative.empty) {
      section = &negative;
    } else {
      minus = true;
    }
  }
  if (section->empty) return FloatToStr(value, settings);
  if (!section->scientific && d.exponent > kMaxPatternIntegerDigits) {
    return FloatToStr(value, settings);
  }
  bool roundedToZero = false;
  QString text = Render(*section, d, settings, roundedToZero);
  if (roundedToZero && !d.IsZero()) {
    // A value too small for its section is written as zero, never as "-0".
    minus = false;
    const Pattern& zeroSection = zero.empty ? positive : zero;
    if (zeroSection.empty) return FloatToStr(0, settings);
    if (&zeroSection != section) text = Render(zeroSection, Decimal{}, settings, roundedToZero);
  }
  return minus ? QLatin1Char('-') + text : text;
}

QString FloatToStr(Extended value) { return FloatToStr(value, FormatSettings()); }

QString FloatToStr(Extended value, const TFormatSettings& settings) {
  return General(value, kPatternDigits, 0, settings);
}

QString FloatToStrF(Extended value, FloatFormat format, int precision, int digits) {
  return FloatToStrF(value, format, precision, digits, FormatSettings());
}

QString FloatToStrF(Extended value, FloatFormat format, int precision, int digits,
                    const TFormatSettings& settings) {
  precision = std::clamp(precision, 1, kMaxDigits);
  if (format == ffGeneral) return General(value, precision, std::clamp(digits, 0, 4), settings);
  if (!std::isfinite(value)) return NonFinite(value);
  digits = std::clamp(digits, 0, kMaxDigits);
  Decimal d = DecimalOf(value, kMaxDigits);
  // One rounding, at whichever comes first: the last significant digit or the last decimal.
  if (!d.IsZero()) RoundToDigits(d, std::min(precision, d.exponent + digits));
  if (d.exponent > precision) return General(value, precision, 0, settings);
  QString text;
  text.reserve(48);
  if (d.negative && !d.IsZero()) text += u'-';
  if (d.exponent <= 0) {
    text += u'0';
  } else {
    const QChar separator = format == ffNumber ? settings.ThousandSeparator : QChar();
    AppendDigits(text, d.exponent, separator, [&](int i) { return d.DigitAt(i); });
  }
  if (digits > 0) {
    text += settings.DecimalSeparator;
    for (int i = 0; i < digits; ++i) text += QLatin1Char(d.DigitAt(d.exponent + i));
  }
  return text;
}

}  // namespace rtl
