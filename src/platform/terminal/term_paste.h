// Bracketed paste: what the terminal sends between ESC [ 200 ~ and
// ESC [ 201 ~ is text, never keys. Pure: the backend reads, this collects
// and decodes.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "platform/machine/backend.h"

namespace orv::term {

inline constexpr std::string_view kPasteBegin = "\x1b[200~";
inline constexpr std::string_view kPasteEnd = "\x1b[201~";

// Gathers the bytes of one paste up to its end marker.
class PasteCollector {
 public:
  // Takes bytes read after the begin marker; true once the end marker is in.
  bool feed(const char* bytes, size_t size);
  bool done() const { return done_; }
  const std::string& text() const { return text_; }   // before the end marker
  const std::string& rest() const { return rest_; }   // read past it: later input

 private:
  std::string text_;
  std::string rest_;
  bool done_ = false;
  size_t searchFrom_ = 0;
};

// UTF-8 text as lines: CR LF, CR and LF each end a line, a tab becomes
// blanks up to the next multiple of eight, other control codes are
// dropped, and a byte that is no UTF-8 becomes "?" and is counted. Text
// ending in a line end ends with an empty line, so that what follows the
// cursor goes on a line of its own.
PastedText decodePastedText(std::string_view utf8);

}  // namespace orv::term
