/*
 * Turns numbers and variants into text through the rtl conversion routines. EsNumero decides by
 * attempting the conversion and catching the failure, and FormatFloatDef relies on it before
 * converting the value itself. FormatearNumero builds its text by hand from a whole part and a
 * rounded fraction.
 */
#include "src/services/NumberFormatting.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatSettings.h"
#include "platform/rtl/NumberConversions.h"
#include "platform/rtl/Variants.h"

namespace services {

namespace {

using rtl::Extended;

// A whole number in plain digits.
QString Digits(Extended whole) {
  // A qint64 reaches about 9.22e18, so below this bound the cast is defined; larger values go
  // through the pattern.
  if (std::fabs(whole) < 9.0e18L) return QString::number(static_cast<qint64>(whole));
  return rtl::FormatFloat(QStringLiteral("0"), whole);
}

}  // namespace

bool EsNumero(const QVariant& pVrNumero) {
  try {
    rtl::VarToDouble(pVrNumero);
    return true;
  } catch (const rtl::Exception&) {
    return false;
  }
}

QString FormatFloatDef(const QString& Format, const QVariant& Value, Extended Default) {
  return rtl::FormatFloat(Format, EsNumero(Value) ? rtl::VarToExtended(Value) : Default);
}

Extended FormatearFloat(const QString& pStFormato, Extended pExNumero) {
  return rtl::StrToFloat(rtl::FormatFloat(pStFormato, pExNumero));
}

QString FStFormatearFlotante(Extended PExValFlot) {
  // Changing this local copy leaves the process-wide separator as it was.
  rtl::TFormatSettings settings = rtl::FormatSettings();
  settings.DecimalSeparator = u'.';
  return rtl::FloatToStr(PExValFlot, settings);
}

QString FormatearNumero(Extended pExNumero, const QString& pStSeparador, qint16 pSmDecimales) {
  const bool negative = pExNumero < 0;
  const Extended number = std::fabs(pExNumero);
  Extended whole = std::trunc(number);
  const float power = static_cast<float>(std::pow(10.0L, Extended(pSmDecimales)));
  QString decimals = rtl::FormatFloat(QStringLiteral("0"), (number - whole) * power);
  // With 2 decimals, 2.996 gives "100", which reaches the power of 100, so the result is "3.0".
  if (decimals != QLatin1String("0") && rtl::StrToFloat(decimals) >= power) {
    // The fraction rounds up to a whole unit.
    whole += 1;
    decimals = QStringLiteral("0");
  }
  if (decimals != QLatin1String("0")) {
    const int width = qMax<int>(pSmDecimales, 0);
    // The padding keeps the place value: 12.05 with 2 decimals gives "5", written as "05".
    decimals =
        decimals.length() < width ? decimals.rightJustified(width, u'0') : decimals.left(width);
  }
  // Tested after rounding, so -0.001 with 2 decimals is "0.0" without a sign.
  const bool zero = whole == 0 && decimals == QLatin1String("0");
  return (negative && !zero ? QStringLiteral("-") : QString()) + Digits(whole) + pStSeparador +
         decimals;
}

}  // namespace services
