// Spelling from the system's dictionaries (hunspell's format, as in
// hunspell-de-de, -de-at, -de-ch under /usr/share/hunspell), read by
// nuspell. nuspell is a C++ library with ICU behind it: it lives in a small
// module of the editor's own (orvlang.so, beside the program or in its
// library directory), loaded on first use, so that a start without
// spelling costs nothing.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

class SpellChecker {
 public:
  SpellChecker();
  ~SpellChecker();
  SpellChecker(const SpellChecker&) = delete;
  SpellChecker& operator=(const SpellChecker&) = delete;

  // Opens the dictionary of a language ("de_DE", "de_AT", "de_CH"); false
  // when it, nuspell or the module is not installed. Reading the German
  // dictionary takes a good part of a second: open it off the key path.
  bool open(const std::string& language);
  bool isOpen() const;
  // Whether a word (UTF-8) is spelt right; true while no dictionary is open.
  // One checker may be asked from one thread at a time.
  bool check(std::string_view word) const;
  // Up to most suggestions for a word (UTF-8), best first.
  std::vector<std::string> suggest(std::string_view word, size_t most = 8) const;
  // The dictionary's files for a language, empty when none is installed.
  static std::string dictionaryPath(const std::string& language);

 private:
  struct Module;
  const Module* module_ = nullptr;
  void* dict_ = nullptr;
};

}  // namespace orv
