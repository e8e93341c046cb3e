#include "platform/machine/hyphenator.h"

#include <hyphen.h>

#include <initializer_list>

#include "platform/machine/cp437.h"
#include "platform/machine/loaded_library.h"
#include "platform/machine/unicode_text.h"

#if defined(__SANITIZE_ADDRESS__)
// libhyphen keeps pieces of its patterns that hnj_hyphen_free does not give
// back; the sanitizer's leak check of a test build is not to count them.
extern "C" const char* __lsan_default_suppressions() { return "leak:libhyphen.so\n"; }
#endif

namespace orv {
namespace {

struct LibHyphen {
  decltype(&hnj_hyphen_load) load = nullptr;
  decltype(&hnj_hyphen_free) free = nullptr;
  decltype(&hnj_hyphen_hyphenate3) hyphenate = nullptr;
  bool usable() const { return load && free && hyphenate; }
};

const LibHyphen& libHyphen() {
  static const LibHyphen loaded = [] {
    for (const char* name : {"libhyphen.so.0", "libhyphen.so"}) {
      void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      LibHyphen h;
      bindSymbol(lib, "hnj_hyphen_load", h.load);
      bindSymbol(lib, "hnj_hyphen_free", h.free);
      bindSymbol(lib, "hnj_hyphen_hyphenate3", h.hyphenate);
      if (h.usable()) return h;
    }
    return LibHyphen{};
  }();
  return loaded;
}

}  // namespace

struct Hyphenator::Patterns {
  HyphenDict* dict = nullptr;
  ~Patterns() {
    if (dict) libHyphen().free(dict);
  }
};

Hyphenator::Hyphenator() = default;
Hyphenator::~Hyphenator() = default;

bool Hyphenator::open(const std::string& language) {
  patterns_.reset();
  const LibHyphen& lib = libHyphen();
  if (!lib.usable() || language.empty()) return false;
  for (const std::string dir : {"/usr/share/hyphen/", "/usr/local/share/hyphen/"}) {
    const std::string path = dir + "hyph_" + language + ".dic";
    if (HyphenDict* d = lib.load(path.c_str())) {
      patterns_ = std::make_unique<Patterns>();
      patterns_->dict = d;
      return true;
    }
  }
  return false;
}

bool Hyphenator::isOpen() const { return patterns_ != nullptr; }

std::vector<size_t> Hyphenator::points(std::u32string_view text, size_t before, size_t after) const {
  std::vector<size_t> out;
  // Punctuation around a word ("Zucker.", „Wort“) is no part of it: the
  // points are those of the letters between, counted from the text's start.
  size_t first = 0, last = text.size();
  while (first < last && !isLetter(text[first])) ++first;
  while (last > first && !isLetter(text[last - 1])) --last;
  if (first > 0 || last < text.size()) {
    for (size_t at : points(text.substr(first, last - first), before, after)) out.push_back(first + at);
    return out;
  }
  const std::u32string_view word = text;
  if (!patterns_ || word.size() < before + after || word.size() > 100) return out;
  // The patterns are small letters, in the file's own encoding: UTF-8 or
  // ISO 8859-1 (hyphen-de's). Each character's first byte is remembered
  // so that a byte's point maps back to a character.
  const bool utf8 = patterns_->dict->utf8 != 0;
  std::string bytes;
  std::vector<size_t> charAt;  // byte -> character
  for (size_t i = 0; i < word.size(); ++i) {
    const char32_t ch = word[i];
    if (!isLetter(ch)) return out;
    const char32_t low = lowerCase(ch);
    const std::string form = utf8 ? encodeUtf8(low) : (low <= 0xFF ? std::string(1, static_cast<char>(low)) : "");
    if (form.empty()) return out;
    for (size_t k = 0; k < form.size(); ++k) charAt.push_back(i);
    bytes += form;
  }
  std::vector<char> hyphens(bytes.size() + 5, '0');
  char** rep = nullptr;
  int* pos = nullptr;
  int* cut = nullptr;
  const int failed = libHyphen().hyphenate(patterns_->dict, bytes.data(), static_cast<int>(bytes.size()), hyphens.data(),
                                           nullptr, &rep, &pos, &cut, static_cast<int>(before),
                                           static_cast<int>(after), static_cast<int>(before), static_cast<int>(after));
  if (rep) {
    // A break that changes letters (the old spelling's ck to k-k) is none
    // for a text that keeps its letters.
    for (size_t i = 0; i < bytes.size(); ++i) {
      if (rep[i]) {
        hyphens[i] = '0';
        ::free(rep[i]);
      }
    }
    ::free(rep);
    ::free(pos);
    ::free(cut);
  }
  if (failed) return out;
  for (size_t b = 0; b + 1 < bytes.size(); ++b) {
    if ((hyphens[b] - '0') % 2 == 0) continue;
    // A break behind byte b: in front of the character that begins at b + 1.
    if (charAt[b + 1] == charAt[b]) continue;
    const size_t at = charAt[b + 1];
    if (at >= before && word.size() - at >= after) out.push_back(at);
  }
  return out;
}

}  // namespace orv
