#include "src/services/NumberRounding.h"

#include <cmath>

#include "platform/rtl/Exceptions.h"

namespace services {

namespace {

using rtl::Extended;

Extended Int(Extended x) { return std::trunc(x); }
Extended Frac(Extended x) { return x - std::trunc(x); }

// 10^exponent as the runtime's single-precision power gives it.
float SinglePowerOfTen(qint16 exponent) {
  return static_cast<float>(std::pow(10.0L, Extended(exponent)));
}

}  // namespace

Extended RedondearFloat(Extended pExNumero, qint16 pSmPotenciaDiez) {
  const float p = SinglePowerOfTen(pSmPotenciaDiez);
  Extended q = pExNumero / p;
  q = Frac(q) >= 0.5L ? Int(q) + 1 : Int(q);
  return p * q;
}

Extended RedondearValor(Extended pNumeroARedondear, qint32 pNumeroDeRedondeo,
                        TTipoRedondeo pTipoRedondeo) {
  if (pNumeroDeRedondeo == 0) {
    if (pNumeroARedondear == 0) {
      throw rtl::EInvalidOp(QStringLiteral("Operación de punto flotante no válida"));
    }
    throw rtl::EZeroDivide(QStringLiteral("División de punto flotante por cero"));
  }
  double q = static_cast<double>(pNumeroARedondear / pNumeroDeRedondeo);
  const double fraction = q - std::trunc(q);
  if (fraction > 0) {
    switch (pTipoRedondeo) {
      case trNormal:
        q = fraction >= 0.5 ? std::trunc(q) + 1 : std::trunc(q);
        break;
      case trPorArriba:
        q = std::trunc(q) + 1;
        break;
      case trPorAbajo:
        q = std::trunc(q);
        break;
    }
  }
  return Extended(pNumeroDeRedondeo) * q;
}

Extended RedondearVenez(Extended pExNumero) {
  Extended amount = pExNumero;
  const Extended c = Frac(amount) * 100;
  // The part below the cent, kept in double precision, read to one digit (halves to even).
  const double below = static_cast<double>(Frac(c));
  const Extended t = std::nearbyint(below * 10.0L);
  if (t >= 5) amount = Int(amount) + (Int(c) + 1) / 100;
  // Cents in double precision: an amount written with a half cent (-12.345) is then exactly
  // half a cent and rounds away from zero whether it came as a double or an extended value.
  const double y = static_cast<double>(amount * 100);
  return (Int(y) + Int(Frac(y) * 2)) / 100;
}

}  // namespace services
