// The console font reader: any bytes either give no font or a font whose
// every glyph can be read in full, of a size a console could use.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "platform/picture/console_font.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::optional<ConsoleFont> font = parsePsf(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!font) return 0;
  if (font->width() < 1 || font->width() > 32 || font->height() < 1 || font->height() > 64) std::abort();
  int lit = 0;
  for (int code = 0; code < 256; ++code)
    for (int y = -1; y <= font->height(); ++y)
      for (int x = -1; x <= font->width(); ++x) lit += font->lit(static_cast<uint8_t>(code), x, y);
  return lit < 0;
}
