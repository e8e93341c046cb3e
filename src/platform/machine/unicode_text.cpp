#include "platform/machine/unicode_text.h"

#include <clocale>
#include <cwchar>
#include <cwctype>
#include <locale.h>

namespace orv {
namespace {

// The C.UTF-8 locale of the C library, opened once; the process's own
// locale is never changed for it.
locale_t utf8Locale() {
  static const locale_t loc = [] {
    locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(nullptr));
    if (!l) l = newlocale(LC_CTYPE_MASK, "C.utf8", static_cast<locale_t>(nullptr));
    return l;
  }();
  return loc;
}

}  // namespace

int cellWidth(char32_t ch) {
  if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return -1;
  if (ch < 0x7F) return 1;
  const locale_t loc = utf8Locale();
  if (!loc) return ch < 0x300 ? 1 : -1;
  const locale_t before = uselocale(loc);
  const int w = wcwidth(static_cast<wchar_t>(ch));
  uselocale(before);
  return w;
}

char32_t upperCase(char32_t ch) {
  // The micro sign of "µm" would become a Greek capital that reads as M.
  if (ch == U'\u00DF' || ch == U'\u00B5') return ch;
  const locale_t loc = utf8Locale();
  if (!loc) return ch < 0x80 && ch >= 'a' && ch <= 'z' ? ch - 32 : ch;
  return static_cast<char32_t>(towupper_l(static_cast<wint_t>(ch), loc));
}

char32_t lowerCase(char32_t ch) {
  const locale_t loc = utf8Locale();
  if (!loc) return ch < 0x80 && ch >= 'A' && ch <= 'Z' ? ch + 32 : ch;
  return static_cast<char32_t>(towlower_l(static_cast<wint_t>(ch), loc));
}

bool isLetter(char32_t ch) {
  const locale_t loc = utf8Locale();
  if (!loc) return (ch | 32) >= 'a' && (ch | 32) <= 'z';
  return iswalpha_l(static_cast<wint_t>(ch), loc) != 0;
}

}  // namespace orv
