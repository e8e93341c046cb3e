/*
 * Turns PNG bytes into base64 text and cuts that into pieces, each wrapped in its own escape
 * sequence; the delete string names the same image id, 1, that the transmit string sets.
 */
#include "platform/terminal/term_kitty.h"

#include <cstdint>

namespace orv::term {

namespace {

std::string base64(const std::string& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    const uint32_t v = static_cast<uint8_t>(bytes[i]) << 16 | static_cast<uint8_t>(bytes[i + 1]) << 8 |
                       static_cast<uint8_t>(bytes[i + 2]);
    for (int k = 18; k >= 0; k -= 6) out += kDigits[v >> k & 63];
  }
  // One byte left over gives two digits and "==", two give three and "=": "M" (0x4D) becomes
  // "TQ==".
  if (i < bytes.size()) {
    uint32_t v = static_cast<uint32_t>(static_cast<uint8_t>(bytes[i])) << 16;
    if (i + 1 < bytes.size()) v |= static_cast<uint32_t>(static_cast<uint8_t>(bytes[i + 1])) << 8;
    out += kDigits[v >> 18 & 63];
    out += kDigits[v >> 12 & 63];
    out += i + 1 < bytes.size() ? kDigits[v >> 6 & 63] : '=';
    out += '=';
  }
  return out;
}

// Being a multiple of 4, it never splits a base64 group between pieces.
constexpr size_t kChunk = 4096;  // the protocol's largest piece

}  // namespace

std::string kittyImage(const std::string& png, int cols, int rows) {
  const std::string data = base64(png);
  std::string out;
  // 5000 digits go out as 4096 with m=1, then 904 with m=0.
  for (size_t pos = 0; pos < data.size() || pos == 0; pos += kChunk) {
    const bool more = pos + kChunk < data.size();
    out += "\x1b_G";
    // q=2 silences the terminal's replies, which would otherwise arrive as input.
    if (pos == 0)
      out += "a=T,f=100,t=d,i=1,p=1,q=2,C=1,z=-1,c=" + std::to_string(cols) + ",r=" + std::to_string(rows) + ",";
    out += more ? "m=1;" : "m=0;";
    out += data.substr(pos, kChunk);
    out += "\x1b\\";
    if (data.empty()) break;
  }
  return out;
}

std::string kittyDelete() { return "\x1b_Ga=d,d=I,i=1,q=2\x1b\\"; }

}  // namespace orv::term
