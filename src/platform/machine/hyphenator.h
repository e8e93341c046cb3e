// German hyphenation from the system's patterns (libhyphen with hyphen-de,
// /usr/share/hyphen), the library loaded on first use.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class Hyphenator {
 public:
  Hyphenator();
  ~Hyphenator();
  Hyphenator(const Hyphenator&) = delete;
  Hyphenator& operator=(const Hyphenator&) = delete;

  // Opens the patterns of a language ("de_DE", "de_AT", "de_CH"); false
  // when the library or the patterns are not installed.
  bool open(const std::string& language);
  bool isOpen() const;
  // Where a hyphen may go in a word of characters: each i means a break in
  // front of word[i], with at least before characters in front of it and
  // after behind it. Punctuation in front of and behind the letters is
  // passed over; a word with anything else but letters gets none.
  std::vector<size_t> points(std::u32string_view word, size_t before = 2, size_t after = 3) const;

 private:
  struct Patterns;
  std::unique_ptr<Patterns> patterns_;
};

}  // namespace orv
