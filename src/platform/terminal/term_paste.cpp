#include "platform/terminal/term_paste.h"

#include "platform/machine/cp437.h"

namespace orv::term {

bool PasteCollector::feed(const char* bytes, size_t size) {
  if (done_) {
    rest_.append(bytes, size);
    return true;
  }
  text_.append(bytes, size);
  // The marker may straddle two reads; look again from just before the new bytes.
  const size_t at = text_.find(kPasteEnd, searchFrom_);
  if (at == std::string::npos) {
    searchFrom_ = text_.size() >= kPasteEnd.size() ? text_.size() - kPasteEnd.size() + 1 : 0;
    return false;
  }
  rest_.assign(text_, at + kPasteEnd.size());
  text_.resize(at);
  done_ = true;
  return true;
}

PastedText decodePastedText(std::string_view utf8) {
  PastedText out;
  out.lines.emplace_back();
  const std::string bytes(utf8);
  std::string* line = &out.lines.back();
  // Columns of the current line, for the tab stops.
  size_t column = 0;
  auto newLine = [&] {
    out.lines.emplace_back();
    line = &out.lines.back();
    column = 0;
  };
  size_t pos = 0;
  while (pos < bytes.size()) {
    const unsigned char b = static_cast<unsigned char>(bytes[pos]);
    if (b < 0x80) {
      ++pos;
      if (b == '\r') {
        if (pos < bytes.size() && bytes[pos] == '\n') ++pos;
        newLine();
      } else if (b == '\n') {
        newLine();
      } else if (b == '\t') {
        const size_t blanks = 8 - column % 8;
        line->append(blanks, ' ');
        column += blanks;
      } else if (b >= 0x20 && b != 0x7F) {
        line->push_back(static_cast<char>(b));
        ++column;
      }
      continue;
    }
    const size_t start = pos;
    const std::optional<char32_t> ch = decodeUtf8(bytes, pos);
    // C1 control codes are as meaningless here as C0 ones.
    if (ch && *ch >= 0x80 && *ch < 0xA0) continue;
    if (ch) {
      line->append(bytes, start, pos - start);
    } else {
      line->push_back('?');
      ++out.unmapped;
    }
    ++column;
  }
  return out;
}

}  // namespace orv::term
