#pragma once
// Numbers as text for reports, files and SQL: a number test, pattern formatting with a
// default, a number rounded the way a pattern shows it, fixed decimals with a chosen
// separator and a locale-independent text for SQL. Patterns are rtl::FormatFloat's "0"
// patterns, written with the process-wide format settings.

#include <QString>
#include <QVariant>
#include <QtGlobal>

#include "platform/rtl/FormatFloat.h"

namespace services {

// True when the variant converts to a double (Unassigned reads as 0; Null, text that is no
// number under the locale, and arrays do not).
bool EsNumero(const QVariant& pVrNumero);

// `Value` written with the pattern `Format` when it is a number (EsNumero), else `Default`.
QString FormatFloatDef(const QString& Format, const QVariant& Value, rtl::Extended Default);

// The number as the pattern rounds it (written and read back). A pattern that does not give
// a plain number (grouping, text) raises rtl::EConvertError.
rtl::Extended FormatearFloat(const QString& pStFormato, rtl::Extended pExNumero);

// The number in general format (up to 15 significant digits, no grouping) with "." as the
// decimal point whatever the locale: text fit for SQL.
QString FStFormatearFlotante(rtl::Extended PExValFlot);

// The integer part in plain digits, `pStSeparador`, then the fraction in `pSmDecimales`
// digits (the power of ten in single precision, rounded half away from zero; left-padded
// with zeros). A fraction that rounds to zero is written as one "0" ("12.0"); one that
// rounds up to a whole unit carries into the integer part; a negative number is written as
// its absolute value after a "-".
QString FormatearNumero(rtl::Extended pExNumero, const QString& pStSeparador, qint16 pSmDecimales);

}  // namespace services
