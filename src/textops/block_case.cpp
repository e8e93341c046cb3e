#include "textops/block_case.h"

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
  for (char& c : codes) c = static_cast<char>(cs.toLower(static_cast<uint8_t>(c)));
  return codes;
}

}  // namespace orv
