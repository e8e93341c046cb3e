// The PC console's bitmap font, read at run time from a PSF file (version 1
// or 2, gzip-compressed or plain) as the console loads it, with a glyph for
// every code page 437 code: through the font's Unicode table when it has
// one, else by position.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

// Where Debian's console-data puts the PC's own 8 x 16 font.
inline constexpr const char* kPcConsoleFont = "/usr/share/consolefonts/default8x16.psf.gz";

class ConsoleFont {
 public:
  int width() const { return width_; }
  int height() const { return height_; }
  // Whether pixel (x, y) of the glyph for a CP437 code is set; false
  // outside the glyph and for a code the font has no glyph for.
  bool lit(uint8_t code, int x, int y) const;

 private:
  friend std::optional<ConsoleFont> parsePsf(std::string_view bytes);
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> bits_;  // 256 glyphs by code, width x height each, a byte a pixel
};

// The font in the bytes of a PSF file; nullopt for any other bytes, a cut
// or damaged font among them.
std::optional<ConsoleFont> parsePsf(std::string_view bytes);
// Reads a PSF file, gzip-compressed or not; nullopt when it is missing,
// unreadable or no font.
std::optional<ConsoleFont> loadConsoleFont(const std::string& hostPath);

}  // namespace orv
