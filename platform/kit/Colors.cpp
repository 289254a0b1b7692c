/*
 * Converts TColor numbers to and from Qt colours, and to and from text. A plain colour holds red
 * in its low byte, then green, then blue; a system colour holds an index in its low byte, which
 * SystemRole turns into a role and group of the application palette. ColorToString and
 * StringToColor share the kNames table, and what the first writes the second reads back to the
 * same number.
 */
#include "platform/kit/Colors.h"

#include <QGuiApplication>
#include <QPalette>

namespace kit {

namespace {

struct NamedColor {
  TColor color;
  const char* name;
};

// The symbolic names, the plain colours first (a colour number with two names writes
// the first).
constexpr NamedColor kNames[] = {
    {clBlack, "clBlack"},
    {clMaroon, "clMaroon"},
    {clGreen, "clGreen"},
    {clOlive, "clOlive"},
    {clNavy, "clNavy"},
    {clPurple, "clPurple"},
    {clTeal, "clTeal"},
    {clGray, "clGray"},
    {clSilver, "clSilver"},
    {clRed, "clRed"},
    {clLime, "clLime"},
    {clYellow, "clYellow"},
    {clBlue, "clBlue"},
    {clFuchsia, "clFuchsia"},
    {clAqua, "clAqua"},
    {clWhite, "clWhite"},
    {clMoneyGreen, "clMoneyGreen"},
    {clSkyBlue, "clSkyBlue"},
    {clCream, "clCream"},
    {clMedGray, "clMedGray"},
    {clActiveBorder, "clActiveBorder"},
    {clActiveCaption, "clActiveCaption"},
    {clAppWorkSpace, "clAppWorkSpace"},
    {clBackground, "clBackground"},
    {clBtnFace, "clBtnFace"},
    {clBtnHighlight, "clBtnHighlight"},
    {clBtnShadow, "clBtnShadow"},
    {clBtnText, "clBtnText"},
    {clCaptionText, "clCaptionText"},
    {clDefault, "clDefault"},
    {clGradientActiveCaption, "clGradientActiveCaption"},
    {clGradientInactiveCaption, "clGradientInactiveCaption"},
    {clGrayText, "clGrayText"},
    {clHighlight, "clHighlight"},
    {clHighlightText, "clHighlightText"},
    {clHotLight, "clHotLight"},
    {clInactiveBorder, "clInactiveBorder"},
    {clInactiveCaption, "clInactiveCaption"},
    {clInactiveCaptionText, "clInactiveCaptionText"},
    {clInfoBk, "clInfoBk"},
    {clInfoText, "clInfoText"},
    {clMenu, "clMenu"},
    {clMenuBar, "clMenuBar"},
    {clMenuHighlight, "clMenuHighlight"},
    {clMenuText, "clMenuText"},
    {clNone, "clNone"},
    {clScrollBar, "clScrollBar"},
    {cl3DDkShadow, "cl3DDkShadow"},
    {cl3DLight, "cl3DLight"},
    {clWindow, "clWindow"},
    {clWindowFrame, "clWindowFrame"},
    {clWindowText, "clWindowText"},
};

// The palette role that stands for a system colour index.
QPalette::ColorRole SystemRole(int index, QPalette::ColorGroup& group) {
  // Set before the switch because the caller passes this uninitialised; index 17 alone changes it
  // below.
  group = QPalette::Active;
  switch (index) {
    case 1:   // background
    case 4:   // menu
    case 10:  // borders
    case 11:
    case 30:  // menu bar
      return QPalette::Window;
    case 2:  // captions
    case 13:
    case 27:
    case 29:
      return QPalette::Highlight;
    case 3:
    case 28:
      return QPalette::Midlight;
    case 5:
      return QPalette::Base;
    case 6:
    case 21:
      return QPalette::Shadow;
    case 7:
    case 19:
      return QPalette::WindowText;
    case 8:
      return QPalette::Text;
    case 9:
    case 14:
      return QPalette::HighlightedText;
    case 12:
    case 16:
      return QPalette::Dark;
    case 17:
      group = QPalette::Disabled;
      return QPalette::Text;
    case 18:
      return QPalette::ButtonText;
    case 20:
      return QPalette::Light;
    case 22:
      return QPalette::Midlight;
    case 23:
      return QPalette::ToolTipText;
    case 24:
      return QPalette::ToolTipBase;
    case 26:
      return QPalette::Link;
    // Indexes with no case, such as 25, land here too, so an unknown index still gives a colour.
    default:  // scroll bar, button face
      return QPalette::Button;
  }
}

}  // namespace

// The palette is read on each call, so a system colour follows a change of theme only when it is
// converted again.
QColor ColorToQColor(TColor color) {
  if (color == clNone) return QColor(Qt::transparent);
  const QPalette palette = QGuiApplication::palette();
  if (color == clDefault) return palette.color(QPalette::Base);
  if (IsSystemColor(color)) {
    QPalette::ColorGroup group;
    const QPalette::ColorRole role = SystemRole(color & 0xFF, group);
    return palette.color(group, role);
  }
  // For $00FF8000 the bytes give red 0, green 128 and blue 255.
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// The alpha value is dropped, so the transparent colour made from clNone comes back as black, not
// as clNone.
TColor QColorToColor(const QColor& color) { return RGB(color.red(), color.green(), color.blue()); }

QString ColorToString(TColor color) {
  for (const NamedColor& n : kNames)
    if (n.color == color) return QString::fromLatin1(n.name);
  // The unsigned cast keeps a negative number at eight digits: -1 gives $FFFFFFFF, while 0x123456
  // is padded to $00123456.
  return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

std::optional<TColor> StringToColor(const QString& text) {
  const QString t = text.trimmed();
  for (const NamedColor& n : kNames)
    if (t.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0) return n.color;
  bool ok = false;
  qint64 value = 0;
  // Nine characters are the $ and eight hex digits, which fill 32 bits. A longer $ text, or a lone
  // $, falls to the decimal branch and fails there on the $.
  if (t.startsWith(u'$') && t.size() > 1 && t.size() <= 9)
    value = t.mid(1).toLongLong(&ok, 16);
  else if (!t.isEmpty())
    value = t.toLongLong(&ok, 10);
  // Both the signed and the unsigned 32-bit range are accepted, so -1 and 4294967295 give the same
  // colour. Empty text leaves ok false and ends here as well.
  if (!ok || value < INT32_MIN || value > UINT32_MAX) return std::nullopt;
  return TColor(quint32(value));
}

}  // namespace kit
