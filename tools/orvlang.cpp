// orvlang.so: nuspell behind a C interface for the editor, which loads it
// only when spelling is first asked for.
#include <nuspell/dictionary.hxx>

#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "platform/machine/spell_module.h"

extern "C" {

__attribute__((visibility("default"))) void* orvlang_open(const char* affPath) {
  try {
    auto* d = new nuspell::Dictionary();
    // The inner try exists because d is a raw pointer: a failed load must delete it here, while
    // the outer catch covers a failing new, so no exception crosses the C interface.
    try {
      d->load_aff_dic(affPath);
    } catch (...) {
      delete d;
      return nullptr;
    }
    return d;
  } catch (...) {
    return nullptr;
  }
}

__attribute__((visibility("default"))) void orvlang_close(void* dict) {
  delete static_cast<nuspell::Dictionary*>(dict);
}

__attribute__((visibility("default"))) int orvlang_check(void* dict, const char* word, size_t length) {
  try {
    return static_cast<nuspell::Dictionary*>(dict)->spell(std::string_view(word, length)) ? 1 : 0;
  } catch (...) {
    // A failed check counts as correctly spelled, the same 1 as a known word.
    return 1;
  }
}

__attribute__((visibility("default"))) size_t orvlang_suggest(void* dict, const char* word, size_t length, char* out,
                                                              size_t size, size_t most) {
  try {
    std::vector<std::string> found;
    static_cast<nuspell::Dictionary*>(dict)->suggest(std::string_view(word, length), found);
    size_t n = 0, used = 0;
    for (const std::string& s : found) {
      // Words lie back to back, each with its terminator: with size 10, "Haus" and "Maus" take 5
      // bytes each and fill out exactly. The first word that does not fit ends the list, even if a
      // later one is shorter.
      if (n == most || used + s.size() + 1 > size) break;
      std::memcpy(out + used, s.data(), s.size());
      out[used + s.size()] = '\0';
      used += s.size() + 1;
      ++n;
    }
    return n;
  } catch (...) {
    return 0;
  }
}
}
