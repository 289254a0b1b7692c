#include "src/services/DateUtilities.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "platform/rtl/Exceptions.h"
#include "platform/rtl/FormatDateTime.h"
#include "platform/rtl/Variants.h"

namespace services {

namespace {

constexpr std::int64_t kMSecsPerDay = 86400000;

// A date taken apart.
struct Ymd {
  int year = 0, month = 0, day = 0;
};

Ymd Split(rtl::TDateTime value) {
  Ymd d;
  rtl::DecodeDate(value, d.year, d.month, d.day);
  return d;
}

// The value as milliseconds since 1899-12-30 00:00, counting forward also before that day
// (whose values keep the time of day as a positive fraction).
std::int64_t MilliSeconds(rtl::TDateTime value) {
  const double day = rtl::DateOf(value).Days();
  return static_cast<std::int64_t>(day) * kMSecsPerDay +
         std::llround(rtl::TimeOf(value).Days() * rtl::MSecsPerDay);
}

// The value `days` later, keeping the time of day.
rtl::TDateTime AddDays(rtl::TDateTime value, std::int64_t days) {
  const double day = rtl::DateOf(value).Days() + static_cast<double>(days);
  const double time = rtl::TimeOf(value).Days();
  return day < 0 ? day - time : day + time;
}

// The last day of a month of the real calendar; the clamping below uses it so that a
// February of 1900 or 2100 never asks for a day it does not have.
int LastDay(int year, int month) { return rtl::DaysInAMonth(year, month); }

rtl::TDateTime EncodeClamped(int year, int month, int day) {
  // Month into 1..12, carrying whole years.
  int carry = (month - 1) / 12;
  int rest = (month - 1) % 12;
  if (rest < 0) {
    rest += 12;
    --carry;
  }
  year += carry;
  month = rest + 1;
  if (month == 2 && day >= 29 && day <= 31) {
    day = LastDay(year, month);
  } else if ((month == 4 || month == 6 || month == 9 || month == 11) && day == 31) {
    day = 30;
  }
  return rtl::EncodeDate(year, month, day);
}

bool IsUnit(QChar unit, char16_t letter) { return unit.toUpper() == QChar(letter); }

[[noreturn]] void InvalidDateUnit() {
  throw rtl::Exception(QStringLiteral("Unidad de Tiempo inválida para la función SumaAFecha"));
}

// Years and months rebuild the date (time of day dropped); weeks and days keep the time.
// Returns false for the day unit, which the callers add themselves.
bool AddCalendarUnit(qint16 quantity, QChar unit, rtl::TDateTime date, rtl::TDateTime& result) {
  const Ymd d = Split(date);
  if (IsUnit(unit, u'A') || IsUnit(unit, u'Y')) {
    result = EncodeClamped(d.year + quantity, d.month, d.day);
    return true;
  }
  if (IsUnit(unit, u'M')) {
    result = EncodeClamped(d.year, d.month + quantity, d.day);
    return true;
  }
  if (IsUnit(unit, u'S')) {
    result = AddDays(date, 7 * std::int64_t(quantity));
    return true;
  }
  if (IsUnit(unit, u'D')) return false;
  InvalidDateUnit();
}

// First letter of a calendar type, compared as written (upper case only).
QChar CalendarLetter(const QString& type) { return type.isEmpty() ? QChar() : type.front(); }

// The commercial count shared by DiasEntre and DiasEntreConsol; `periodStart` (the
// consolidated count) applies the period-start rule to the start date instead of the
// end-of-month rule.
int CommercialDays(rtl::TDateTime start, rtl::TDateTime end, bool periodStart) {
  const Ymd a = Split(start), b = Split(end);
  quint16 y1 = quint16(a.year), m1 = quint16(a.month), d1 = quint16(a.day);
  quint16 y2 = quint16(b.year), m2 = quint16(b.month), d2 = quint16(b.day);
  // From the last day of one February to the day before the last day of another.
  const bool februaries = a.month == 2 && b.month == 2 && a.day == LastDay(a.year, 2) &&
                          b.day == LastDay(b.year, 2) - 1;
  if (februaries) ++d2;
  if (periodStart) {
    ValidarLimFecCalComInic(y1, m1, d1);
  } else if (februaries || a.month != 2) {
    ValidarLimFecCalCom(y1, m1, d1);
  }
  ValidarLimFecCalCom(y2, m2, d2);
  const int span = 360 * (b.year - a.year) + 30 * (b.month - a.month) + (d2 - d1);
  return februaries ? span : span + 1;
}

struct MonthName {
  const char* full;
  const char* shortName;
};

constexpr std::array<MonthName, 12> kMonths = {{{"ENERO", "ENE"},
                                                {"FEBRERO", "FEB"},
                                                {"MARZO", "MAR"},
                                                {"ABRIL", "ABR"},
                                                {"MAYO", "MAY"},
                                                {"JUNIO", "JUN"},
                                                {"JULIO", "JUL"},
                                                {"AGOSTO", "AGO"},
                                                {"SEPTIEMBRE", "SEP"},
                                                {"OCTUBRE", "OCT"},
                                                {"NOVIEMBRE", "NOV"},
                                                {"DICIEMBRE", "DIC"}}};

// The five stopwatches' start times, for the life of the library.
std::array<double, 5>& Stopwatches() {
  static std::array<double, 5> starts{};
  return starts;
}

}  // namespace

quint16 Year(rtl::TDateTime pTDFecha) { return quint16(Split(pTDFecha).year); }
quint16 Month(rtl::TDateTime pTDFecha) { return quint16(Split(pTDFecha).month); }
quint16 Day(rtl::TDateTime pTDFecha) { return quint16(Split(pTDFecha).day); }

rtl::TDateTime EneroPrimero(rtl::TDateTime pDTFecha) {
  return rtl::EncodeDate(Split(pDTFecha).year, 1, 1);
}

rtl::TDateTime DiciembreUltimo(rtl::TDateTime pDTFecha) {
  return rtl::EncodeDate(Split(pDTFecha).year, 12, 31);
}

rtl::TDateTime PrimerDiaDelMes(rtl::TDateTime pDTFecha) {
  const Ymd d = Split(pDTFecha);
  return rtl::EncodeDate(d.year, d.month, 1);
}

rtl::TDateTime UltimoDiaDelMes(rtl::TDateTime pDTFecha) {
  return PrimerDiaDelMes(SumaAFecha(1, u'M', pDTFecha, false)).Days() - 1;
}

bool EsBisiesto(quint16 Year) { return Year % 4 == 0; }

rtl::TDateTime EncodeDateC(qint16 pSmAno, qint16 pSmMes, qint16 pSmDia) {
  return EncodeClamped(pSmAno, pSmMes, pSmDia);
}

rtl::TDateTime SumaAFecha(qint16 pSmCantidad, QChar pChUnidad, rtl::TDateTime pTDFecha,
                          bool pBoAjusteUnDia) {
  const rtl::TDateTime start = pBoAjusteUnDia ? AddDays(pTDFecha, 1) : pTDFecha;
  rtl::TDateTime result;
  if (AddCalendarUnit(pSmCantidad, pChUnidad, start, result)) return result;
  return AddDays(start, pSmCantidad);
}

rtl::TDateTime SumaAFechaComerc(qint16 pSmCantidad, QChar pChUnidad, rtl::TDateTime pTDFecha,
                                bool pBoAjusteUnDia, QChar pChTipoCalen) {
  const rtl::TDateTime start = pBoAjusteUnDia ? AddDays(pTDFecha, 1) : pTDFecha;
  rtl::TDateTime result;
  if (AddCalendarUnit(pSmCantidad, pChUnidad, start, result)) return result;
  std::int64_t extra = 0;
  if (pChTipoCalen == u'C') {
    // Every 31st met on the way counts one day more; the added days are not walked again.
    for (int i = 0; i <= pSmCantidad; ++i) {
      if (Split(AddDays(start, i)).day == 31) ++extra;
    }
  }
  return AddDays(start, pSmCantidad + extra);
}

rtl::TDateTime SumaATiempo(qint16 pSmCantidad, QChar pChUnidad, rtl::TDateTime pTDTiempo) {
  int hour, minute, second, msec;
  rtl::DecodeTime(pTDTiempo, hour, minute, second, msec);
  std::int64_t total = ((std::int64_t(hour) * 60 + minute) * 60 + second) * 1000 + msec;
  if (IsUnit(pChUnidad, u'H')) {
    total += std::int64_t(pSmCantidad) * 3600000;
  } else if (IsUnit(pChUnidad, u'M')) {
    total += std::int64_t(pSmCantidad) * 60000;
  } else if (IsUnit(pChUnidad, u'S')) {
    total += std::int64_t(pSmCantidad) * 1000;
  } else if (IsUnit(pChUnidad, u'L')) {
    total += pSmCantidad;
  }
  // Outside one day the runtime's time error is raised (24:00 included).
  if (total < 0 || total >= kMSecsPerDay) rtl::EncodeTime(-1, 0, 0, 0);
  return rtl::EncodeTime(int(total / 3600000), int(total / 60000 % 60), int(total / 1000 % 60),
                         int(total % 1000));
}

quint16 ValidarLimFecCalCom(quint16& pWoYear, quint16& pWoMonth, quint16& pWoDay) {
  const bool thirtyOne = pWoMonth == 1 || pWoMonth == 3 || pWoMonth == 5 || pWoMonth == 7 ||
                         pWoMonth == 8 || pWoMonth == 10 || pWoMonth == 12;
  if ((thirtyOne && pWoDay == 31) || (pWoMonth == 2 && pWoDay == LastDay(pWoYear, 2))) {
    pWoDay = 30;
  }
  return pWoDay;
}

quint16 ValidarLimFecCalComInic(quint16& pWoYear, quint16& pWoMonth, quint16& pWoDay) {
  if (pWoDay == 31) pWoDay = 30;
  return pWoDay;
}

int DiasEntre(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
              const QString& pStTipoDeCalentario) {
  const QChar calendar = CalendarLetter(pStTipoDeCalentario);
  if (calendar == u'A') {
    const std::int64_t span = MilliSeconds(pDTFechaFin) - MilliSeconds(pDTFechaIni);
    return int((span < 0 ? -span : span) / kMSecsPerDay) + 1;
  }
  if (calendar == u'C') return CommercialDays(pDTFechaIni, pDTFechaFin, false);
  return 0;
}

int DiasEntreConsol(rtl::TDateTime pDTFechaIni, rtl::TDateTime pDTFechaFin,
                    const QString& pStTipoDeCalentario) {
  const QChar calendar = CalendarLetter(pStTipoDeCalentario);
  if (calendar == u'A') {
    // Truncated towards zero, as the runtime's Trunc does.
    return int((MilliSeconds(pDTFechaFin) - MilliSeconds(pDTFechaIni) + kMSecsPerDay) /
               kMSecsPerDay);
  }
  if (calendar == u'C') return CommercialDays(pDTFechaIni, pDTFechaFin, true);
  return 0;
}

rtl::TDateTime Cronometro(quint8 pByCronometro, QChar pChAccion) {
  if (pByCronometro < 1 || pByCronometro > 5) {
    throw rtl::Exception(
        QStringLiteral("Cronómetro inválido para la función Cronometro: %1 (use del 1 al 5)")
            .arg(pByCronometro));
  }
  double& start = Stopwatches()[pByCronometro - 1];
  if (pChAccion == u'I') {
    start = rtl::Now().Days();
    return start;
  }
  if (pChAccion == u'R') return rtl::Now().Days() - start;
  throw rtl::Exception(QStringLiteral("Accion inválida para la función Cronometro"));
}

void IniciarCronometro(quint8 pByCronometro) { Cronometro(pByCronometro, u'I'); }

rtl::TDateTime GetTiempoCronometro(quint8 pByCronometro) { return Cronometro(pByCronometro, u'R'); }

QString TimeEllapsed(rtl::TDateTime pDtHorInic, rtl::TDateTime pDtHorFina) {
  // Date-times are kept to the millisecond; rounding there keeps 10 s from reading 9 s.
  std::int64_t rest = std::llround((pDtHorFina.Days() - pDtHorInic.Days()) * rtl::MSecsPerDay);
  const std::int64_t days = rest / kMSecsPerDay;
  rest %= kMSecsPerDay;
  const std::int64_t hours = rest / 3600000;
  rest %= 3600000;
  const std::int64_t minutes = rest / 60000;
  rest %= 60000;
  const std::int64_t seconds = rest / 1000;
  return QStringLiteral("%1D:%2H:%3M:%4S.").arg(days).arg(hours).arg(minutes).arg(seconds);
}

QString FormatearFecha(rtl::TDateTime pTDFecha, const QString& pStFormato) {
  return rtl::FormatDateTime(pStFormato.toLower(), pTDFecha);
}

QString NombreMes(qint16 pSmMes, QChar pChTipo) {
  if (pSmMes < 1 || pSmMes > 12) return QString();
  const MonthName& name = kMonths[size_t(pSmMes - 1)];
  return QString::fromLatin1(pChTipo == u'C' ? name.full : name.shortName);
}

bool EsFecha(const QVariant& pVrFecha) {
  try {
    rtl::VarToDateTime(pVrFecha);
    return true;
  } catch (const rtl::EVariantError&) {
    return false;
  }
}

}  // namespace services
