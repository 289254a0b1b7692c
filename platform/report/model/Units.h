#pragma once
// Report units: every position and size of a design is in units of 1/96 inch (a pixel of a
// 96-dpi screen), as stored designs measure them. Paper sizes and margins are kept in
// millimetres.

namespace report {

inline constexpr double kUnitsPerInch = 96.0;
// 3.7795... units per millimetre.
inline constexpr double kUnitsPerMm = kUnitsPerInch / 25.4;
// Points (1/72 inch) are how font sizes are given.
inline constexpr double kUnitsPerPoint = kUnitsPerInch / 72.0;

constexpr double MmToUnits(double mm) { return mm * kUnitsPerMm; }
constexpr double UnitsToMm(double units) { return units / kUnitsPerMm; }

}  // namespace report
