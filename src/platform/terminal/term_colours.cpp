#include "platform/terminal/term_colours.h"

namespace orv::term {

namespace {

// xterm-256 entries nearest to the CGA colours; 16..255 are fixed in every
// xterm-like terminal, unlike 0..15, which themes redefine.
constexpr int kPalette[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};

constexpr uint32_t kRgb[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                               0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                               0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// CGA orders blue, green, red; ANSI red, green, blue.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

}  // namespace

ColourMode chooseColourMode(const ColourOffer& offer) {
  const int colours = offer.colours, pairs = offer.pairs;
  if (offer.noColour || !offer.hasColours) return ColourMode::Mono;
  if (pairs > 128) {
    if (colours >= (1 << 24)) return ColourMode::Direct;
    if (colours >= 256) return offer.saysTrueColour ? ColourMode::Direct : ColourMode::Palette256;
    if (colours >= 16) return ColourMode::Basic16;
  }
  if (colours >= 8 && pairs >= 64) return ColourMode::Basic8;
  return ColourMode::Mono;
}

bool claimsTrueColour(const char* colorterm) {
  if (colorterm == nullptr) return false;
  const std::string v = colorterm;
  return v == "truecolor" || v == "24bit";
}

std::string rgbColourString(int cga, bool foreground) {
  const uint32_t rgb = kRgb[cga & 15];
  return "\x1b[" + std::string(foreground ? "38" : "48") + ";2;" + std::to_string(rgb >> 16) + ";" +
         std::to_string((rgb >> 8) & 255) + ";" + std::to_string(rgb & 255) + "m";
}

int paletteIndex(int cga) { return kPalette[cga & 15]; }
uint32_t cgaRgb(int cga) { return kRgb[cga & 15]; }

int terminalColour(int cga, ColourMode mode) {
  cga &= 15;
  switch (mode) {
    case ColourMode::Direct:
      // Direct-colour terminfo sends values below 8 as the themable ANSI
      // colours; black as 1/1/1 looks black and is no ANSI colour.
      return cga == 0 ? 0x010101 : static_cast<int>(kRgb[cga]);
    case ColourMode::Palette256: return kPalette[cga];
    case ColourMode::Basic16: return kAnsi[cga & 7] + (cga & 8);
    case ColourMode::Basic8: return kAnsi[cga & 7];
    case ColourMode::Mono: return -1;
  }
  return -1;
}

CellLook cellLook(uint8_t attribute, ColourMode mode) {
  const int fg = attribute & 15;
  const int bg = (attribute >> 4) & 7;
  CellLook look;
  look.blink = (attribute & 0x80) != 0;
  if (mode == ColourMode::Mono) {
    // As a monochrome adapter shows attributes: a background lights the
    // cell, foreground 1 underlines, the intensity bit brightens, and black
    // on black hides the glyph.
    look.reverse = bg != 0;
    look.underline = bg == 0 && (fg & 7) == 1;
    look.bold = (fg & 8) != 0;
    look.hidden = fg == 0 && bg == 0;
    return look;
  }
  look.bold = mode == ColourMode::Basic8 && (fg & 8) != 0;
  return look;
}

}  // namespace orv::term
