/*
 * Checks how the sixteen CGA colours and the attribute byte of a cell become what a terminal can
 * show. chooseColourMode picks a mode from the terminal's abilities; for a given mode,
 * terminalColour yields the colour number and cellLook the flags for what the numbers cannot
 * carry. The tests walk tables of cases and print the inputs on a failure.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/terminal/term_colours.h"

namespace orv::term {
namespace {

TEST(TermColours, CgaColoursToFixedPaletteAndRgb) {
  // Indices 16 to 231 form a colour cube, 16 + 36r + 6g + b with levels 0 to 5: brown, 0xAA5500,
  // takes levels 3, 1 and 0 and gives 130. The greys 248 and 240 come from the ramp that starts at
  // 232.
  struct Case {
    int cga, index;
    uint32_t rgb;
  } cases[] = {
      {0, 16, 0x000000},  {1, 19, 0x0000AA},  {2, 34, 0x00AA00},  {3, 37, 0x00AAAA},
      {4, 124, 0xAA0000}, {5, 127, 0xAA00AA}, {6, 130, 0xAA5500}, {7, 248, 0xAAAAAA},
      {8, 240, 0x555555}, {9, 63, 0x5555FF},  {10, 83, 0x55FF55}, {11, 87, 0x55FFFF},
      {12, 203, 0xFF5555}, {13, 207, 0xFF55FF}, {14, 227, 0xFFFF55}, {15, 231, 0xFFFFFF},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(paletteIndex(c.cga), c.index) << c.cga;
    EXPECT_EQ(terminalColour(c.cga, ColourMode::Palette256), c.index) << c.cga;
    EXPECT_EQ(cgaRgb(c.cga), c.rgb) << c.cga;
    // Never one of the themable colours 0..15 (or their direct-colour
    // equivalents 0..7).
    EXPECT_GE(terminalColour(c.cga, ColourMode::Palette256), 16) << c.cga;
    // Black is the edge case: its exact value 0 lies within 0..7, so direct mode must give some
    // other number for it.
    EXPECT_GE(terminalColour(c.cga, ColourMode::Direct), 8) << c.cga;
  }
  EXPECT_EQ(terminalColour(4, ColourMode::Direct), 0xAA0000);
  // ANSI order differs from CGA's: CGA blue (1) is ANSI 4, CGA brown (6)
  // is ANSI yellow (3), bright colours add 8.
  EXPECT_EQ(terminalColour(1, ColourMode::Basic16), 4);
  EXPECT_EQ(terminalColour(6, ColourMode::Basic16), 3);
  EXPECT_EQ(terminalColour(12, ColourMode::Basic16), 9);
  // Eight colours have no bright half, so 12 becomes plain red here; cellLook makes up for the
  // loss with bold.
  EXPECT_EQ(terminalColour(12, ColourMode::Basic8), 1);
}

// A wish for no colour beats a true colour claim, and the claim counts with 256 colours but not
// with 16. Pairs limit the mode too: 8 colours give Basic8 with 64 pairs, but Mono with 8.
TEST(TermColours, ModeFromWhatTheTerminalOffers) {
  struct Case {
    bool has;
    int colours, pairs;
    bool noColour;
    bool trueColour;  // COLORTERM claims 24-bit colour
    ColourMode mode;
  } cases[] = {
      {true, 1 << 24, 65536, false, false, ColourMode::Direct},
      {true, 256, 65536, false, false, ColourMode::Palette256},
      {true, 256, 65536, false, true, ColourMode::Direct},
      {true, 256, 65536, true, true, ColourMode::Mono},
      {true, 16, 256, false, false, ColourMode::Basic16},
      {true, 16, 256, false, true, ColourMode::Basic16},  // too few colours to believe it
      {true, 8, 64, false, true, ColourMode::Basic8},
      {true, 256, 64, false, false, ColourMode::Basic8},  // too few pairs for 16 x 8
      {false, 0, 0, false, true, ColourMode::Mono},
      {true, 8, 8, false, false, ColourMode::Mono},
  };
  for (const Case& c : cases)
    EXPECT_EQ(chooseColourMode({c.has, c.colours, c.pairs, c.noColour, c.trueColour}), c.mode)
        << c.colours << "/" << c.pairs << " no colour " << c.noColour << " true colour " << c.trueColour;
  EXPECT_TRUE(claimsTrueColour("truecolor"));
  EXPECT_TRUE(claimsTrueColour("24bit"));
  EXPECT_FALSE(claimsTrueColour(""));
  EXPECT_FALSE(claimsTrueColour(nullptr));
  EXPECT_FALSE(claimsTrueColour("256"));
  EXPECT_EQ(rgbColourString(6, true), "\x1b[38;2;170;85;0m");
  EXPECT_EQ(rgbColourString(0, false), "\x1b[48;2;0;0;0m");
}

TEST(TermColours, CellLookPerMode) {
  // The low four bits of attr are the foreground, the next three the background, the top bit
  // blink. 0x1E is colour 14 on 1: Basic8 needs bold for 14, Palette256 has a number for it.
  struct Case {
    uint8_t attr;
    ColourMode mode;
    CellLook look;
  } cases[] = {
      // bold, reverse, underline, blink, hidden
      {0x1E, ColourMode::Palette256, {false, false, false, false, false}},
      {0x9E, ColourMode::Palette256, {false, false, false, true, false}},
      {0x1E, ColourMode::Basic8, {true, false, false, false, false}},
      {0x07, ColourMode::Mono, {false, false, false, false, false}},
      {0x70, ColourMode::Mono, {false, true, false, false, false}},
      {0x0F, ColourMode::Mono, {true, false, false, false, false}},
      {0x01, ColourMode::Mono, {false, false, true, false, false}},
      {0x00, ColourMode::Mono, {false, false, false, false, true}},
      {0x87, ColourMode::Mono, {false, false, false, true, false}},
  };
  for (const Case& c : cases) {
    const CellLook l = cellLook(c.attr, c.mode);
    const int m = static_cast<int>(c.mode);
    EXPECT_EQ(l.bold, c.look.bold) << int(c.attr) << " mode " << m;
    EXPECT_EQ(l.reverse, c.look.reverse) << int(c.attr) << " mode " << m;
    EXPECT_EQ(l.underline, c.look.underline) << int(c.attr) << " mode " << m;
    EXPECT_EQ(l.blink, c.look.blink) << int(c.attr) << " mode " << m;
    EXPECT_EQ(l.hidden, c.look.hidden) << int(c.attr) << " mode " << m;
  }
}

}  // namespace
}  // namespace orv::term
