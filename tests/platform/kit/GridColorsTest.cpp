/*
 * Covers the colours of a grid from command to settings file. EstablecerColores changes a
 * TGridColors in place and reports whether it accepted the command; ColorToString and
 * StringToColor convert single colours; WriteGridColors and ReadGridColors move the three colours
 * through the GRILLA section. The on/off state takes part in the commands but is not written to
 * the section. The file tests run inside a TempHome, created before any path is used.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <optional>
#include <ostream>
#include <vector>

#include "platform/kit/Colors.h"
#include "platform/kit/GridColors.h"
#include "platform/win/IniFile.h"
#include "tests/support/TempHome.h"

namespace {

using kit::TColor;
using kit::TGridColors;

// One call to EstablecerColores; a case runs several in a row on the same colours.
struct Command {
  int pSwitch;
  char letter;
  // Empty for the G commands, which take no colour. For a row or focus letter an empty value makes
  // the command refused.
  std::optional<TColor> value;
};

struct ColorCase {
  const char* name;
  std::vector<Command> commands;
  TGridColors expected;
  // The answer to the last command alone; it stays false when a case has no commands.
  bool lastAccepted;
};

void PrintTo(const ColorCase& c, std::ostream* os) { *os << c.name; }

// Order of the arguments: row A, row B, focus, and whether colouring is on.
TGridColors Colors(TColor a, TColor b, TColor f, bool on) { return TGridColors{a, b, f, on}; }

// What a default-constructed TGridColors must equal, as the case without commands checks. Colours
// hold blue in the high byte and red in the low one: 16744448 is $00FF8000, that is red 0, green
// 128, blue 255.
const TGridColors kDesign = Colors(16514043, kit::clInfoBk, 16744448, true);

class Establecer : public ::testing::TestWithParam<ColorCase> {};

TEST_P(Establecer, AppliesTheColourCommands) {
  const ColorCase& c = GetParam();
  TGridColors colors;
  bool accepted = false;
  for (const Command& cmd : c.commands)
    accepted = kit::EstablecerColores(colors, cmd.pSwitch, QChar(cmd.letter), cmd.value);
  EXPECT_EQ(colors, c.expected);
  EXPECT_EQ(accepted, c.lastAccepted);
}

// Letter G switches everything: 0 restores the design colours and turns colouring on, 1 only turns
// it off. Letters A, B and F set one colour and need switch 0; accepting one also turns colouring
// on again, as the navy case shows. A refused command leaves both the colours and the state as
// they were.
INSTANTIATE_TEST_SUITE_P(
    Commands, Establecer,
    ::testing::Values(
        ColorCase{"design values", {}, kDesign, false},
        ColorCase{"focus colour",
                  {{0, 'F', kit::clRed}},
                  Colors(16514043, kit::clInfoBk, kit::clRed, true),
                  true},
        ColorCase{"row A colour",
                  {{0, 'A', 0x123456}},
                  Colors(0x123456, kit::clInfoBk, 16744448, true),
                  true},
        ColorCase{"row B colour",
                  {{0, 'B', kit::clWhite}},
                  Colors(16514043, kit::clWhite, 16744448, true),
                  true},
        ColorCase{"letter in lower case",
                  {{0, 'b', kit::clWhite}},
                  Colors(16514043, kit::clWhite, 16744448, true),
                  true},
        // Switching off keeps the values (they are still saved) and paints none of them.
        ColorCase{"switched off keeps the colours",
                  {{0, 'A', kit::clRed}, {1, 'G', std::nullopt}},
                  Colors(kit::clRed, kit::clInfoBk, 16744448, false),
                  true},
        ColorCase{"defaults restore the design colours and switch on",
                  {{0, 'A', kit::clRed},
                   {0, 'F', kit::clLime},
                   {1, 'G', std::nullopt},
                   {0, 'G', std::nullopt}},
                  kDesign,
                  true},
        ColorCase{"a colour switches the colouring back on",
                  {{1, 'G', std::nullopt}, {0, 'F', kit::clNavy}},
                  Colors(16514043, kit::clInfoBk, kit::clNavy, true),
                  true},
        ColorCase{"a colour command without a colour changes nothing",
                  {{0, 'F', std::nullopt}},
                  kDesign,
                  false},
        ColorCase{
            "switch 1 with a row letter changes nothing", {{1, 'A', kit::clRed}}, kDesign, false},
        ColorCase{"an unknown letter changes nothing", {{0, 'X', kit::clRed}}, kDesign, false},
        ColorCase{"an unknown switch changes nothing", {{2, 'G', std::nullopt}}, kDesign, false}));

// Each pair is checked in both directions, so the text has to be exactly the one ColorToString
// writes.
struct TextCase {
  TColor color;
  const char* text;
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.text; }

class ColorText : public ::testing::TestWithParam<TextCase> {};

// The text form of the settings file: the symbolic name, or "$" and eight hex digits.
TEST_P(ColorText, WritesAndReadsTheTextForm) {
  const TextCase& c = GetParam();
  EXPECT_EQ(kit::ColorToString(c.color), c.text);
  EXPECT_EQ(kit::StringToColor(c.text), c.color);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, ColorText,
    ::testing::Values(TextCase{16514043, "$00FBFBFB"}, TextCase{16744448, "$00FF8000"},
                      TextCase{kit::clInfoBk, "clInfoBk"}, TextCase{kit::clBtnFace, "clBtnFace"},
                      TextCase{kit::clRed, "clRed"}, TextCase{kit::clBlack, "clBlack"},
                      TextCase{kit::clWhite, "clWhite"}, TextCase{0x00123456, "$00123456"}));

TEST(ColorText, ReadsNamesInAnyCaseAndNumbersAndRefusesTheRest) {
  EXPECT_EQ(kit::StringToColor("CLINFOBK"), kit::clInfoBk);
  EXPECT_EQ(kit::StringToColor(" clred "), kit::clRed);
  EXPECT_EQ(kit::StringToColor("16514043"), 16514043);
  // Eight digits may fill all 32 bits, and this value is the number behind clInfoBk. The nine
  // digits of $1FFFFFFFF below no longer fit and are refused rather than cut.
  EXPECT_EQ(kit::StringToColor("$ff000018"), kit::clInfoBk);
  EXPECT_EQ(kit::StringToColor("clAzul"), std::nullopt);
  EXPECT_EQ(kit::StringToColor(""), std::nullopt);
  EXPECT_EQ(kit::StringToColor("$"), std::nullopt);
  EXPECT_EQ(kit::StringToColor("$1FFFFFFFF"), std::nullopt);
  // Red is the low byte: 0 + 128 * 256 + 255 * 65536 = 16744448.
  EXPECT_EQ(kit::RGB(0, 128, 255), 16744448);
  EXPECT_EQ(kit::ColorToQColor(16744448), QColor(0, 128, 255));
  EXPECT_EQ(kit::QColorToColor(QColor(251, 251, 251)), 16514043);
}

TEST(GrillaSection, StoresTheThreeColoursAndReadsThemBack) {
  testsupport::TempHome home;
  // Another section is already there, to show that writing the colours leaves it alone.
  home.write("Version/Textos.ini", "[VERSION]\r\nNumero=26\r\n");
  TGridColors colors;
  kit::EstablecerColores(colors, 0, 'F', kit::clRed);
  // Colouring is off when the colours are saved; all three must reach the file anyway.
  kit::EstablecerColores(colors, 1, 'G');
  {
    win::TIniFile ini("c:\\Zentia\\Version\\textos.ini");
    kit::WriteGridColors(ini, colors);
  }
  QFile file(home.file("Version/Textos.ini"));
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(),
            "[VERSION]\r\nNumero=26\r\n\r\n[GRILLA]\r\nColorFilaA=$00FBFBFB\r\n"
            "ColorFilaB=clInfoBk\r\nColorFoco=clRed\r\n");

  // Zeros make sure that each colour compared below was read from the file. The state goes in as
  // true and comes out as true although it was off when saved, because the section does not hold
  // it.
  TGridColors read = Colors(0, 0, 0, true);
  kit::ReadGridColors(win::TIniFile("c:\\Zentia\\Version\\textos.ini"), read);
  EXPECT_EQ(read, Colors(16514043, kit::clInfoBk, kit::clRed, true));
}

// Three keys, three outcomes: clAzul is not a known colour, so row A keeps 16514043; ColorFilaB is
// absent, so row B keeps clInfoBk; $000000FF is read and gives clRed.
TEST(GrillaSection, AMissingOrUnreadableKeyKeepsThatColour) {
  testsupport::TempHome home;
  home.write("Version/Textos.ini", "[GRILLA]\nColorFilaA=clAzul\nColorFoco=$000000FF\n");
  TGridColors colors;
  kit::ReadGridColors(win::TIniFile("c:\\Zentia\\Version\\textos.ini"), colors);
  EXPECT_EQ(colors, Colors(16514043, kit::clInfoBk, kit::clRed, true));
}

}  // namespace
