#include "platform/picture/console_font.h"

#include <zlib.h>

#include <array>

#include "platform/machine/cp437.h"
#include "platform/machine/loaded_library.h"

namespace orv {

namespace {

// zlib is loaded when a font is first read, as libpng is for pictures: no
// start of the editor pays for it.
struct Zlib {
  decltype(&::gzopen) open = nullptr;
  decltype(&::gzread) read = nullptr;
  decltype(&::gzclose) close = nullptr;
  bool ok() const { return open && read && close; }
};

const Zlib& zlib() {
  static const Zlib loaded = [] {
    Zlib z;
    for (const char* name : {"libz.so.1", "libz.so"}) {
      void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      bindSymbol(lib, "gzopen", z.open);
      bindSymbol(lib, "gzread", z.read);
      bindSymbol(lib, "gzclose", z.close);
      if (z.ok()) break;
      z = Zlib{};
    }
    return z;
  }();
  return loaded;
}

// A font file is a few kilobytes; anything near this is no console font.
constexpr size_t kMaxFontFile = 1 << 22;

uint32_t le32(std::string_view b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = v << 8 | static_cast<uint8_t>(b[at + static_cast<size_t>(i)]);
  return v;
}

struct RawFont {
  uint32_t count = 0, width = 0, height = 0, glyphBytes = 0;
  std::string_view glyphs;
  std::string_view table;  // empty: none
  bool utf8Table = false;
  std::vector<std::vector<char32_t>> unicode;  // per glyph, single characters only
};

// The Unicode table: per glyph its characters up to a terminator, sequences
// (after a start mark) skipped, since a cell shows one character.
bool readTable(RawFont& f) {
  f.unicode.assign(f.count, {});
  size_t pos = 0;
  for (uint32_t g = 0; g < f.count; ++g) {
    bool inSequence = false;
    for (;;) {
      if (pos >= f.table.size()) return false;
      char32_t ch;
      if (f.utf8Table) {
        const uint8_t lead = static_cast<uint8_t>(f.table[pos]);
        if (lead == 0xFF) {
          ++pos;
          break;
        }
        if (lead == 0xFE) {
          ++pos;
          inSequence = true;
          continue;
        }
        const std::string rest(f.table.substr(pos, 4));
        size_t used = 0;
        const std::optional<char32_t> decoded = decodeUtf8(rest, used);
        if (!decoded) return false;
        pos += used;
        ch = *decoded;
      } else {
        if (pos + 2 > f.table.size()) return false;
        ch = static_cast<uint8_t>(f.table[pos]) | static_cast<char32_t>(static_cast<uint8_t>(f.table[pos + 1])) << 8;
        pos += 2;
        if (ch == 0xFFFF) break;
        if (ch == 0xFFFE) {
          inSequence = true;
          continue;
        }
      }
      if (!inSequence) f.unicode[g].push_back(ch);
    }
  }
  return true;
}

std::optional<RawFont> readHeader(std::string_view b) {
  RawFont f;
  size_t glyphsAt = 0;
  bool hasTable = false;
  if (b.size() >= 4 && static_cast<uint8_t>(b[0]) == 0x36 && static_cast<uint8_t>(b[1]) == 0x04) {
    const uint8_t mode = static_cast<uint8_t>(b[2]);
    f.count = mode & 0x01 ? 512 : 256;
    f.width = 8;
    f.height = static_cast<uint8_t>(b[3]);
    f.glyphBytes = f.height;
    hasTable = (mode & 0x06) != 0;
    glyphsAt = 4;
  } else if (b.size() >= 32 && le32(b, 0) == 0x864AB572u) {
    const uint32_t headerSize = le32(b, 8);
    hasTable = (le32(b, 12) & 1) != 0;
    f.count = le32(b, 16);
    f.glyphBytes = le32(b, 20);
    f.height = le32(b, 24);
    f.width = le32(b, 28);
    if (headerSize < 32 || headerSize > b.size()) return std::nullopt;
    glyphsAt = headerSize;
    f.utf8Table = true;
  } else {
    return std::nullopt;
  }
  // Sizes a console could use; the rest is a damaged or foreign file.
  if (f.width < 1 || f.width > 32 || f.height < 1 || f.height > 64 || f.count < 1 || f.count > 65536)
    return std::nullopt;
  if (f.glyphBytes != (f.width + 7) / 8 * f.height) return std::nullopt;
  const size_t glyphsSize = static_cast<size_t>(f.count) * f.glyphBytes;
  if (b.size() - glyphsAt < glyphsSize) return std::nullopt;
  f.glyphs = b.substr(glyphsAt, glyphsSize);
  if (hasTable) f.table = b.substr(glyphsAt + glyphsSize);
  if (hasTable && !readTable(f)) return std::nullopt;
  return f;
}

}  // namespace

bool ConsoleFont::lit(uint8_t code, int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return false;
  return bits_[(static_cast<size_t>(code) * static_cast<size_t>(height_) + static_cast<size_t>(y)) *
                   static_cast<size_t>(width_) + static_cast<size_t>(x)] != 0;
}

std::optional<ConsoleFont> parsePsf(std::string_view bytes) {
  const std::optional<RawFont> raw = readHeader(bytes);
  if (!raw) return std::nullopt;
  ConsoleFont font;
  font.width_ = static_cast<int>(raw->width);
  font.height_ = static_cast<int>(raw->height);
  const size_t glyphSize = static_cast<size_t>(font.width_) * static_cast<size_t>(font.height_);
  font.bits_.assign(256 * glyphSize, 0);
  const size_t rowBytes = (raw->width + 7) / 8;
  for (int code = 0; code < 256; ++code) {
    // By the table where there is one: a font need not be in code page
    // 437's order. Without one, the glyphs are.
    std::optional<uint32_t> glyph;
    if (raw->unicode.empty()) {
      if (static_cast<uint32_t>(code) < raw->count) glyph = static_cast<uint32_t>(code);
    } else {
      const char32_t want = cp437ToUnicode(static_cast<uint8_t>(code));
      for (uint32_t g = 0; g < raw->count && !glyph; ++g)
        for (char32_t ch : raw->unicode[g])
          if (ch == want) {
            glyph = g;
            break;
          }
    }
    if (!glyph) continue;  // no glyph: the cell stays empty
    const std::string_view src = raw->glyphs.substr(static_cast<size_t>(*glyph) * raw->glyphBytes, raw->glyphBytes);
    uint8_t* dst = &font.bits_[static_cast<size_t>(code) * glyphSize];
    for (int y = 0; y < font.height_; ++y)
      for (int x = 0; x < font.width_; ++x) {
        const uint8_t byte = static_cast<uint8_t>(src[static_cast<size_t>(y) * rowBytes + static_cast<size_t>(x / 8)]);
        dst[static_cast<size_t>(y * font.width_ + x)] = (byte >> (7 - x % 8)) & 1;
      }
  }
  return font;
}

std::optional<ConsoleFont> loadConsoleFont(const std::string& hostPath) {
  const Zlib& z = zlib();
  if (!z.ok()) return std::nullopt;
  // gzread passes a file that is not compressed through as it is.
  gzFile f = z.open(hostPath.c_str(), "rb");
  if (f == nullptr) return std::nullopt;
  std::string bytes;
  std::array<char, 8192> chunk;
  int n;
  while ((n = z.read(f, chunk.data(), static_cast<unsigned>(chunk.size()))) > 0) {
    bytes.append(chunk.data(), static_cast<size_t>(n));
    if (bytes.size() > kMaxFontFile) break;
  }
  z.close(f);
  if (n < 0 || bytes.size() > kMaxFontFile) return std::nullopt;
  return parsePsf(bytes);
}

}  // namespace orv
