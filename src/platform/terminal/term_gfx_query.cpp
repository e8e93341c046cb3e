/*
 * Builds the question about a terminal's picture support and turns the raw bytes that come back
 * into a choice of picture kind. The reader keeps nothing between calls, so it must get all bytes
 * collected so far each time. Bytes outside the answers it recognises are handed back in their
 * order as rest.
 */
#include "platform/terminal/term_gfx_query.h"

#include <cctype>
#include <cstring>

namespace orv::term {

namespace {
constexpr int kQueryId = 31;
}

std::optional<PictureKind> chosenPictureKind(const char* setting) {
  if (setting == nullptr) return std::nullopt;
  if (std::strcmp(setting, "kitty") == 0) return PictureKind::Kitty;
  if (std::strcmp(setting, "sixel") == 0) return PictureKind::Sixel;
  if (std::strcmp(setting, "blocks") == 0) return PictureKind::QuarterBlocks;
  if (std::strcmp(setting, "braille") == 0) return PictureKind::Braille;
  return std::nullopt;
}

std::string pictureQuery(bool askKitty) {
  std::string q;
  if (askKitty) q = "\x1b_Gi=" + std::to_string(kQueryId) + ",s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\";
  return q + "\x1b[c";
}

PictureReply readPictureReply(const std::string& bytes) {
  PictureReply r;
  size_t i = 0;
  while (i < bytes.size()) {
    if (bytes.compare(i, 3, "\x1b[?") == 0) {
      // ESC [ ? Ps ; Ps ... c
      size_t end = i + 3;
      while (end < bytes.size() && (std::isdigit(static_cast<unsigned char>(bytes[end])) || bytes[end] == ';')) ++end;
      if (end < bytes.size() && bytes[end] == 'c') {
        const std::string params = bytes.substr(i + 3, end - i - 3);
        size_t p = 0;
        bool firstParam = true;
        // With "62;4", p goes 0, 3, 5: the second number sets sixel, and 5 is past the size of 4,
        // which ends the loop.
        while (p <= params.size()) {
          size_t semi = params.find(';', p);
          if (semi == std::string::npos) semi = params.size();
          // The first number is the terminal's class, not a feature.
          if (!firstParam && params.compare(p, semi - p, "4") == 0) r.sixel = true;
          firstParam = false;
          p = semi + 1;
        }
        r.complete = true;
        i = end + 1;
        continue;
      }
      if (end >= bytes.size()) break;  // cut short: nothing more to read
    }
    // A finished ESC [ ? sequence with another final byte also gets here and goes into rest byte
    // by byte.
    if (bytes.compare(i, 3, "\x1b_G") == 0) {
      const size_t end = bytes.find("\x1b\\", i + 3);
      if (end == std::string::npos) break;
      const std::string body = bytes.substr(i + 3, end - i - 3);
      // The semicolon keeps an id such as 310 from matching. An answer without OK is still
      // consumed, but leaves kitty false.
      if (body.rfind("i=" + std::to_string(kQueryId) + ";", 0) == 0 && body.find(";OK") != std::string::npos)
        r.kitty = true;
      i = end + 2;
      continue;
    }
    r.rest += bytes[i];
    ++i;
  }
  return r;
}

// Kitty wins when both are reported; Braille comes only from the setting.
PictureKind pictureKindFor(const std::optional<PictureReply>& reply) {
  if (reply && reply->kitty) return PictureKind::Kitty;
  if (reply && reply->sixel) return PictureKind::Sixel;
  return PictureKind::QuarterBlocks;
}

}  // namespace orv::term
