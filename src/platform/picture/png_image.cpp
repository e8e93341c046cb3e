#include "platform/picture/png_image.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/machine/dos_errors.h"
#include "platform/disk/files.h"
#include "platform/machine/loaded_library.h"
#include "platform/disk/safe_save.h"

namespace orv {

namespace {

// libpng is loaded when a picture is first written or read: mapping and
// binding it (and zlib behind it) at every start would cost more than
// anything the first screen needs.
struct Png {
  decltype(&::png_image_write_to_memory) writeToMemory = nullptr;
  decltype(&::png_image_begin_read_from_file) beginReadFromFile = nullptr;
  decltype(&::png_image_finish_read) finishRead = nullptr;
  decltype(&::png_image_free) free = nullptr;
  bool ok() const { return writeToMemory && beginReadFromFile && finishRead && free; }
};

const Png& libpng() {
  static const Png loaded = [] {
    Png p;
    for (const char* name : {"libpng16.so.16", "libpng16.so", "libpng.so"}) {
      void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      bindSymbol(lib, "png_image_write_to_memory", p.writeToMemory);
      bindSymbol(lib, "png_image_begin_read_from_file", p.beginReadFromFile);
      bindSymbol(lib, "png_image_finish_read", p.finishRead);
      bindSymbol(lib, "png_image_free", p.free);
      if (p.ok()) break;
      p = Png{};
    }
    return p;
  }();
  return loaded;
}

}  // namespace

RgbImage rgbImage(const GraphicsScreen& screen, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  RgbImage img;
  img.width = x2 - x1 + 1;
  img.height = y2 - y1 + 1;
  img.pixels.reserve(static_cast<size_t>(img.width * img.height));
  for (int y = y1; y <= y2; ++y)
    for (int x = x1; x <= x2; ++x) {
      const int c = screen.point(x, y);
      img.pixels.push_back(screen.rgb(c < 0 ? 0 : c));
    }
  return img;
}

RgbImage rgbImageWithText(const GraphicsScreen& screen, const ConsoleFont& font) {
  RgbImage img = rgbImage(screen);
  const int cw = screen.cellWidth(), ch = screen.cellHeight();
  // A font a little taller than the cells loses rows evenly above and below,
  // where its glyphs are blank but for the line graphics; one twice as tall
  // or more is thinned out instead.
  const bool thinned = font.height() >= 2 * ch;
  const int offset = (font.height() - ch) / 2;
  const uint32_t background = screen.rgb(0);
  for (int r = 1; r <= screen.textRows(); ++r)
    for (int c = 1; c <= screen.textCols(); ++c) {
      const GraphicsScreen::TextCell& cell = screen.textAt(r, c);
      if (!cell.used) continue;
      const uint32_t ink = screen.rgb(cell.colour);
      // Line graphics reach through a ninth column, as on the adapters.
      const bool lineGraphics = cell.ch >= 0xC0 && cell.ch <= 0xDF;
      for (int y = 0; y < ch; ++y) {
        const int fy = thinned ? y * font.height() / ch : y + offset;
        for (int x = 0; x < cw; ++x) {
          const int fx = x >= font.width() && lineGraphics ? font.width() - 1 : x;
          const size_t at = static_cast<size_t>(((r - 1) * ch + y) * img.width + (c - 1) * cw + x);
          img.pixels[at] = font.lit(cell.ch, fx, fy) ? ink : background;
        }
      }
    }
  return img;
}

std::string encodePng(const RgbImage& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  const Png& lib = libpng();
  if (!lib.ok()) return {};
  std::vector<png_byte> rgb;
  rgb.reserve(image.pixels.size() * 3);
  for (uint32_t p : image.pixels) {
    rgb.push_back(static_cast<png_byte>(p >> 16));
    rgb.push_back(static_cast<png_byte>(p >> 8));
    rgb.push_back(static_cast<png_byte>(p));
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGB;
  png_alloc_size_t size = 0;
  if (!lib.writeToMemory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!lib.writeToMemory(&png, out.data(), &size, 0, rgb.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

int writePng(const std::string& hostPath, const RgbImage& image) {
  const std::string bytes = encodePng(image);
  if (bytes.empty()) return kIllegalFunctionCall;  // nothing to write
  FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (f == nullptr) return errnoToRuntimeError(errno, true, hostPath);
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  const int writeErr = errno;
  const bool closed = std::fclose(f) == 0;
  if (!written || !closed) {
    const int err = written ? errno : writeErr;
    std::remove(hostPath.c_str());
    return errnoToRuntimeError(err, true, hostPath);
  }
  return 0;
}

int writePng(const DriveTable& drives, const std::string& dosPath, const RgbImage& image) {
  const std::string bytes = encodePng(image);
  if (bytes.empty()) return kIllegalFunctionCall;  // nothing to write
  // The way a document is saved: an older image of the page stays whole
  // until the new one is complete.
  return safeSave(drives, dosPath, bytes);
}

bool readPng(const std::string& hostPath, RgbImage& image) {
  const Png& lib = libpng();
  if (!lib.ok()) return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!lib.beginReadFromFile(&png, hostPath.c_str())) return false;
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  if (!lib.finishRead(&png, nullptr, rgb.data(), 0, nullptr)) {
    lib.free(&png);
    return false;
  }
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.clear();
  for (size_t i = 0; i + 2 < rgb.size(); i += 3)
    image.pixels.push_back(static_cast<uint32_t>(rgb[i]) << 16 | static_cast<uint32_t>(rgb[i + 1]) << 8 | rgb[i + 2]);
  return true;
}

}  // namespace orv
