/*
 * Encodes an indexed picture as sixel text: first the palette, then bands of six pixel rows from
 * top to bottom. Within a band each colour present gets its own pass over the columns, laid over
 * the passes before it, and appendRun shortens repeated columns.
 */
#include "platform/terminal/term_sixel.h"

#include <vector>

namespace orv::term {

namespace {

// A repeat count pays from four on: DDDD becomes !4D, while DDD is as short as it stands. A count
// of 0 writes nothing.
void appendRun(std::string& out, char sixel, int count) {
  if (count <= 0) return;
  if (count > 3) {
    out += '!';
    out += std::to_string(count);
    out += sixel;
  } else {
    out.append(static_cast<size_t>(count), sixel);
  }
}

// Sixel channels run from 0 to 100; adding 127 rounds to the nearest, so 170 gives 67, not 66.
int percent(uint32_t channel) { return static_cast<int>((channel * 100 + 127) / 255); }

}  // namespace

std::string sixelImage(const IndexedImage& image) {
  // P2 = 1: the background stays where no sixel lands; every pixel here is
  // set, so this only keeps terminals from clearing ahead of the image.
  std::string out = "\x1bP0;1;0q\"1;1;" + std::to_string(image.width) + ";" + std::to_string(image.height);
  const int colours = static_cast<int>(image.palette.size());
  for (int c = 0; c < colours; ++c) {
    const uint32_t rgb = image.palette[static_cast<size_t>(c)];
    out += "#" + std::to_string(c) + ";2;" + std::to_string(percent(rgb >> 16 & 0xFF)) + ";" +
           std::to_string(percent(rgb >> 8 & 0xFF)) + ";" + std::to_string(percent(rgb & 0xFF));
  }
  std::vector<uint8_t> bits(static_cast<size_t>(image.width));
  for (int band = 0; band < image.height; band += 6) {
    std::vector<bool> used(static_cast<size_t>(colours), false);
    for (int y = band; y < band + 6 && y < image.height; ++y)
      for (int x = 0; x < image.width; ++x) used[image.pixels[static_cast<size_t>(y * image.width + x)] % colours] = true;
    bool first = true;
    for (int c = 0; c < colours; ++c) {
      if (!used[static_cast<size_t>(c)]) continue;
      std::fill(bits.begin(), bits.end(), uint8_t{0});
      for (int y = band; y < band + 6 && y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
          if (image.pixels[static_cast<size_t>(y * image.width + x)] % colours == c)
            bits[static_cast<size_t>(x)] |= static_cast<uint8_t>(1 << (y - band));
      int last = image.width - 1;
      while (last >= 0 && bits[static_cast<size_t>(last)] == 0) --last;
      // Back to the left edge of the same band, so that this colour overlays the ones before.
      if (!first) out += '$';
      first = false;
      out += "#" + std::to_string(c);
      char run = 0;
      int count = 0;
      for (int x = 0; x <= last; ++x) {
        // Six bits give characters 63 to 126: rows 0 and 2 set make 5, hence 68, a D. None equals
        // the initial run of 0, so the first column starts a new run.
        const char sixel = static_cast<char>(63 + bits[static_cast<size_t>(x)]);
        if (sixel == run) {
          ++count;
          continue;
        }
        appendRun(out, run, count);
        run = sixel;
        count = 1;
      }
      appendRun(out, run, count);
    }
    if (band + 6 < image.height) out += '-';
  }
  out += "\x1b\\";
  return out;
}

}  // namespace orv::term
