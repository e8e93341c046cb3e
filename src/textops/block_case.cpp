/*
 * Changes case one code at a time, so a text keeps its length. The plain forms work on code-page
 * bytes with the pair table; the CharSet forms ask the document's character set, which may give
 * out new codes on the way.
 */
#include "textops/block_case.h"

#include <optional>
#include <utility>

namespace orv {

namespace {

// Small and capital forms: ä ö ü é ñ å ç.
constexpr std::pair<unsigned char, unsigned char> kAccented[] = {
    {0x84, 0x8E}, {0x94, 0x99}, {0x81, 0x9A}, {0x82, 0x90}, {0xA4, 0xA5}, {0x86, 0x8F}, {0x87, 0x80}};

}  // namespace

char upperCaseChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
  // Bytes outside the table come back unchanged; 0x84 becomes 0x8E.
  for (const auto& [small, capital] : kAccented)
    if (u == small) return static_cast<char>(capital);
  return c;
}

char lowerCaseChar(char c) {
  const auto u = static_cast<unsigned char>(c);
  if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
  for (const auto& [small, capital] : kAccented)
    if (u == capital) return static_cast<char>(small);
  return c;
}

std::string upperCaseText(std::string text) {
  for (char& c : text) c = upperCaseChar(c);
  return text;
}

std::string lowerCaseText(std::string text) {
  for (char& c : text) c = lowerCaseChar(c);
  return text;
}

std::string upperCaseText(CharSet& cs, std::string codes) {
  for (char& c : codes) c = static_cast<char>(cs.toUpper(static_cast<uint8_t>(c)));
  return codes;
}

std::string lowerCaseText(CharSet& cs, std::string codes) {
  const auto at = [&](size_t i) { return static_cast<uint8_t>(codes[i]); };
  // Positions past the end count as no letter, so a sigma in last place needs no test of its own.
  const auto letterAt = [&](size_t i) { return i < codes.size() && cs.isLetterCode(at(i)); };
  for (size_t i = 0; i < codes.size(); ++i) {
    // A capital sigma that ends a word becomes the final form.
    if (cs.charOf(at(i)) == U'\u03A3' && i > 0 && letterAt(i - 1) && !letterAt(i + 1)) {
      // If no code can be had for the final form, the sigma falls through to the ordinary small
      // one.
      if (const std::optional<uint8_t> last = cs.codeFor(U'\u03C2')) {
        codes[i] = static_cast<char>(*last);
        continue;
      }
    }
    codes[i] = static_cast<char>(cs.toLower(at(i)));
  }
  return codes;
}

}  // namespace orv
