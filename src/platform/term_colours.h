// The 16 CGA colours on a terminal: fixed palette entries, exact RGB, or
// the plain ANSI colours as a last resort; attributes for terminals without
// colour. Pure: the painter (term_paint) turns them into control strings.
#pragma once
#include <cstdint>

namespace orv::term {

enum class ColourMode {
  Mono,        // no colours: reverse, bold, underline as on a monochrome adapter
  Basic8,      // 8 colours, bright foregrounds as bold
  Basic16,     // 16 colours
  Palette256,  // xterm-256 palette entries that no theme changes
  Direct,      // 24-bit colour values
};

ColourMode chooseColourMode(bool hasColours, int colours, int pairs, bool noColour);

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
