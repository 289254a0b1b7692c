/*
 * Applies colour commands to a TGridColors and carries its three colours to and from the settings
 * file. Writing and reading use the same section, keys and text form, so stored colours read back.
 * Activos is never stored, so reading leaves it as the caller had it.
 */
#include "platform/kit/GridColors.h"

#include "platform/win/IniFile.h"

namespace kit {

namespace {

const QString kKeyFilaA = QStringLiteral("ColorFilaA");
const QString kKeyFilaB = QStringLiteral("ColorFilaB");
const QString kKeyFoco = QStringLiteral("ColorFoco");

}  // namespace

bool EstablecerColores(TGridColors& colors, int pSwitch, QChar pLetra,
                       std::optional<TColor> value) {
  const QChar letter = pLetra.toUpper();
  if (letter == u'G') {
    if (pSwitch == 1) {
      colors.Activos = false;
      return true;
    }
    if (pSwitch == 0) {
      // A fresh value resets the three colours and, through its default, Activos as well.
      colors = TGridColors{};
      return true;
    }
    return false;
  }
  // Every check comes before the first write, so a refused command such as switch 1 with "F"
  // leaves `colors` untouched.
  if (pSwitch != 0 || !value) return false;
  TColor* target = letter == u'F'   ? &colors.ColorFoco
                   : letter == u'A' ? &colors.ColorFilaA
                   : letter == u'B' ? &colors.ColorFilaB
                                    : nullptr;
  if (!target) return false;
  *target = *value;
  colors.Activos = true;
  return true;
}

void ReadGridColors(const win::TIniFile& ini, TGridColors& colors) {
  const QString section = QString::fromLatin1(kGrillaSection);
  const auto read = [&](const QString& key, TColor& color) {
    // `color` is assigned only when the text parses.
    if (const auto c = StringToColor(ini.ReadString(section, key, QString()))) color = *c;
  };
  read(kKeyFilaA, colors.ColorFilaA);
  read(kKeyFilaB, colors.ColorFilaB);
  read(kKeyFoco, colors.ColorFoco);
}

void WriteGridColors(win::TIniFile& ini, const TGridColors& colors) {
  const QString section = QString::fromLatin1(kGrillaSection);
  ini.WriteString(section, kKeyFilaA, ColorToString(colors.ColorFilaA));
  ini.WriteString(section, kKeyFilaB, ColorToString(colors.ColorFilaB));
  ini.WriteString(section, kKeyFoco, ColorToString(colors.ColorFoco));
}

}  // namespace kit
