#pragma once
// Date and time helpers shared by the suite's processes: parts of a date, first and last
// days, leap years, adding years, months, weeks or days with end-of-month clamping, days
// between two dates in the actual calendar ("A") or the commercial one ("C": 30-day months,
// 360-day years), adding to a time of day, stopwatches, elapsed-time text, month names,
// date formatting and a date test.
//
// Calendar types are compared in upper case only ("c" is not the commercial calendar).
// Units: "A" or "Y" years, "M" months, "S" weeks, "D" days for dates; "H" hours, "M"
// minutes, "S" seconds, "L" milliseconds for times (letter case ignored in both).
// Impossible dates and times raise the runtime's EConvertError unchanged.

#include <QChar>
#include <QString>
#include <QVariant>
#include <QtGlobal>

#include "platform/rtl/DateTime.h"

namespace services {

// The year, month and day of a date.
quint16 Year(rtl::TDateTime pTDFecha);
quint16 Month(rtl::TDateTime pTDFecha);
quint16 Day(rtl::TDateTime pTDFecha);

// 1 January and 31 December of the date's year (no time of day).
rtl::TDateTime EneroPrimero(rtl::TDateTime pDTFecha);
rtl::TDateTime DiciembreUltimo(rtl::TDateTime pDTFecha);
// The first and the last day of the date's month (no time of day).
rtl::TDateTime PrimerDiaDelMes(rtl::TDateTime pDTFecha);
rtl::TDateTime UltimoDiaDelMes(rtl::TDateTime pDTFecha);

// The suite's leap-year test: every year divisible by 4 (1900 and 2100 included).
bool EsBisiesto(quint16 Year);

// The date of year, month and day after bringing the month into 1..12 (carrying into the
// year) and clamping the day to the month: 29 to 31 February give the month's last day,
// 31 of a 30-day month gives 30. A day below 1 or above 31 raises EConvertError.
rtl::TDateTime EncodeDateC(qint16 pSmAno, qint16 pSmMes, qint16 pSmDia);

// The date plus `pSmCantidad` units, one day later first when `pBoAjusteUnDia`. Years and
// months keep the day where the target month has it, else take its last day, and drop the
// time of day; weeks and days keep it. An unknown unit raises
// "Unidad de Tiempo inválida para la función SumaAFecha".
rtl::TDateTime SumaAFecha(qint16 pSmCantidad, QChar pChUnidad, rtl::TDateTime pTDFecha,
                          bool pBoAjusteUnDia);
// As SumaAFecha, except days in the commercial calendar (`pChTipoCalen` "C"): every 31st of
// a month from the start to the start plus the quantity (both included) adds one day more.
rtl::TDateTime SumaAFechaComerc(qint16 pSmCantidad, QChar pChUnidad, rtl::TDateTime pTDFecha,
                                bool pBoAjusteUnDia, QChar pChTipoCalen);

// The time of day plus `pSmCantidad` hours, minutes, seconds or milliseconds, carried into
// the larger fields; an unknown unit adds nothing and the date part is dropped. A result of
// 24 hours or more, or below zero, raises EConvertError.
rtl::TDateTime SumaATiempo(qint16 pSmCantidad, QChar pChUnidad, rtl::TDateTime pTDTiempo);

// Commercial end-of-month rule: the month's last day (31, or February's 28 or 29) becomes
// 30; 30-day months never change. Returns the adjusted day, also written to `pWoDay`.
quint16 ValidarLimFecCalCom(quint16& pWoYear, quint16& pWoMonth, quint16& pWoDay);
// Commercial rule for a period start: a 31 becomes 30; February is not touched.
quint16 ValidarLimFecCalComInic(quint16& pWoYear, quint16& pWoMonth, quint16& pWoDay);

// Days from `pDTFechaIni` to `pDTFechaFin`, both counted. "A": whole days between them in
// either order, plus one. "C": 360 a year and 30 a month after the end-of-month rule.
// Any other calendar (an empty text too) gives 0.
int DiasEntre(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
              const QString& pStTipoDeCalentario);
// As DiasEntre for consolidated periods: "A" counts the end minus the start plus one day,
// truncated (times of day count); "C" applies the period-start rule to the start date.
int DiasEntreConsol(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                    const QString& pStTipoDeCalentario);

// Stopwatch `pByCronometro` (1 to 5): action "I" starts it and returns the start, "R"
// returns the time elapsed since its start (a fraction of days). Another action raises
// "Accion inválida para la función Cronometro"; another stopwatch number raises
// "Cronómetro inválido para la función Cronometro: <n> (use del 1 al 5)".
rtl::TDateTime Cronometro(quint8 pByCronometro, QChar pChAccion);
// Starts stopwatch `pByCronometro`.
void IniciarCronometro(quint8 pByCronometro);
// The time elapsed on stopwatch `pByCronometro` since it was started.
rtl::TDateTime GetTiempoCronometro(quint8 pByCronometro);

// The interval from start to end as "<d>D:<h>H:<m>M:<s>S." (no padding; a negative
// interval gives negative parts; the milliseconds are dropped).
QString TimeEllapsed(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina);

// The date written with the pattern in any letter case ("DD/MM/YYYY" = "dd/mm/yyyy").
QString FormatearFecha(rtl::TDateTime pTDFecha, const QString& pStFormato);

// The month's Spanish name: full ("SEPTIEMBRE") for `pChTipo` "C", short ("SEP") for any
// other letter; "" for a month outside 1 to 12.
QString NombreMes(qint16 pSmMes, QChar pChTipo);

// True when the variant converts to a date-time; a failed conversion gives false.
bool EsFecha(const QVariant& pVrFecha);

}  // namespace services
