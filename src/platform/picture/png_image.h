// Pictures as PNG files (libpng), for the preview's page images and for
// tests that compare pictures pixel by pixel; the text of a graphics screen
// drawn into its picture with the console font.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/picture/console_font.h"
#include "platform/disk/drives.h"
#include "platform/picture/graphics_screen.h"

namespace orv {

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB, row by row
  bool operator==(const RgbImage&) const = default;
};

// The part (x1, y1)-(x2, y2) of the screen's pixels in their colours (the
// text cells are not part of the pixels).
RgbImage rgbImage(const GraphicsScreen& screen, int x1, int y1, int x2, int y2);
inline RgbImage rgbImage(const GraphicsScreen& screen) {
  return rgbImage(screen, 0, 0, screen.width() - 1, screen.height() - 1);
}

// The whole screen as it is shown: the pixels, and over them every text
// cell that was printed, its glyph from font in its colour on colour 0.
RgbImage rgbImageWithText(const GraphicsScreen& screen, const ConsoleFont& font);

// PNG bytes of the image; empty when it cannot be encoded.
std::string encodePng(const RgbImage& image);
// Writes the image to a host file: 0 or a run-time error number.
int writePng(const std::string& hostPath, const RgbImage& image);
// The same for a DOS path.
int writePng(const DriveTable& drives, const std::string& dosPath, const RgbImage& image);
// Reads a PNG file; false when it is missing or no PNG.
bool readPng(const std::string& hostPath, RgbImage& image);

}  // namespace orv
