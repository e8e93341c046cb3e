// The 16 CGA colours on a terminal: fixed palette entries, exact RGB, or
// the plain ANSI colours as a last resort; attributes for terminals without
// colour. Pure: the painter (term_paint) turns them into control strings.
#pragma once
#include <cstdint>
#include <string>

namespace orv::term {

enum class ColourMode {
  Mono,        // no colours: reverse, bold, underline as on a monochrome adapter
  Basic8,      // 8 colours, bright foregrounds as bold
  Basic16,     // 16 colours
  Palette256,  // xterm-256 palette entries that no theme changes
  Direct,      // 24-bit colour values
};

// What the terminal's entry and the environment say about colour.
struct ColourOffer {
  bool hasColours = false;
  int colours = 0, pairs = 0;
  bool noColour = false;        // NO_COLOR is set
  bool saysTrueColour = false;  // COLORTERM claims 24-bit colour for an entry that
                                // stops at 256 colours, as most terminal emulators do
};
ColourMode chooseColourMode(const ColourOffer& offer);
// Whether a COLORTERM value claims 24-bit colour.
bool claimsTrueColour(const char* colorterm);
// The control string for a CGA colour as 24-bit RGB, foreground or
// background, for a terminal whose entry has no such colours.
std::string rgbColourString(int cga, bool foreground);

// xterm-256 palette index of a CGA colour 0..15.
int paletteIndex(int cga);
// 0xRRGGBB of a CGA colour 0..15.
uint32_t cgaRgb(int cga);
// The colour number to give curses for a CGA colour in a mode.
int terminalColour(int cga, ColourMode mode);

// Look of one cell beyond its colours: the attributes a terminal shows.
struct CellLook {
  bool bold = false;
  bool reverse = false;
  bool underline = false;
  bool blink = false;
  bool hidden = false;  // show a blank: the attribute makes the glyph invisible
};
CellLook cellLook(uint8_t attribute, ColourMode mode);

}  // namespace orv::term
