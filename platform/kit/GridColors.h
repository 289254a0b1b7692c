#pragma once
// The colours of the kit's data grid: A rows, B rows (alternating) and the focused cell, and
// whether the grid paints them at all. EstablecerColores is the one command that changes
// them; the settings file keeps them in section GRILLA of the workstation's Textos.ini.

#include <QChar>
#include <optional>

#include "platform/kit/Colors.h"

namespace win {
class TIniFile;
}

namespace kit {

// The grid's design colours.
inline constexpr TColor kColorFilaADefault = 16514043;  // red, green and blue 251
inline constexpr TColor kColorFilaBDefault = clInfoBk;
inline constexpr TColor kColorFocoDefault = 16744448;  // red 0, green 128, blue 255

struct TGridColors {
  TColor ColorFilaA = kColorFilaADefault;
  TColor ColorFilaB = kColorFilaBDefault;
  TColor ColorFoco = kColorFocoDefault;
  // The grid paints the colours; off, it paints as a plain grid and keeps the values.
  bool Activos = true;

  bool operator==(const TGridColors&) const = default;
};

// Applies one colour command: switch 1 with "G" turns the colouring off (the colours are
// kept); switch 0 with "G" puts the design colours back and turns it on; switch 0 with "F",
// "A" or "B" sets the focus, A-row or B-row colour to `value` and turns the colouring on.
// Letters are taken in either case. Returns false, changing nothing, for any other
// command or a colour command without a value.
bool EstablecerColores(TGridColors& colors, int pSwitch, QChar pLetra,
                       std::optional<TColor> value = std::nullopt);

// The section and keys the colours are stored under.
inline constexpr const char* kGrillaSection = "GRILLA";

// Reads ColorFilaA, ColorFilaB and ColorFoco of section GRILLA into `colors`; a missing key
// or one that names no colour leaves that colour as it was.
void ReadGridColors(const win::TIniFile& ini, TGridColors& colors);

// Writes the three colours to section GRILLA in their text form (whether shown or not).
void WriteGridColors(win::TIniFile& ini, const TGridColors& colors);

}  // namespace kit
