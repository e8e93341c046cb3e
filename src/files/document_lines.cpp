#include "files/document_lines.h"

#include <cstring>

#include "files/document_format.h"

namespace orv {

// A line ends at CR, and an LF right after the CR belongs to that end; an LF
// on its own is an ordinary character. Ctrl-Z (26) ends a plain file, but
// not a protected one: there the cipher turns a § with a shift of exactly 5
// into 26, so once one of the first two lines is the password line code 26
// is an ordinary character. CR cannot come out of the cipher for anything
// the editor keeps in a line (text of codes 32..255 enciphers to 33..255 or
// 21, and § to 24..255; typing refuses the control characters that could
// become CR), so a protected file still ends its lines at CR. Files written
// before keep reading the same way, except that a protected one no longer
// stops early at such a §.
bool DocumentLineSplitter::emit(std::string_view line) {
  if (linesSeen_ < 2) {
    const std::string text(line.substr(0, 9));
    if (linesSeen_ == 0) {
      firstWasMarker_ = isMarkerLine(text);
      protected_ = isPasswordLine(text);
    } else if (firstWasMarker_ && isPasswordLine(text)) {
      protected_ = true;
    }
  }
  ++linesSeen_;
  if (!sink_(line)) ended_ = true;
  return !ended_;
}

// Saving writes the lines of a Linux file back with CR LF.
char DocumentLineSplitter::lineEndFor(const char* data, size_t size) {
  return !std::memchr(data, '\r', size) && std::memchr(data, '\n', size) ? '\n' : '\r';
}

bool DocumentLineSplitter::feed(const char* data, size_t size) {
  if (ended_) return false;
  const char* p = data;
  const char* const end = data + size;
  if (afterCr_ && p < end) {
    afterCr_ = false;
    if (*p == '\n') ++p;
  }
  // The end code is looked for once for the whole piece rather than line by
  // line; the first two lines may still make it an ordinary character.
  const char* z = nullptr;
  bool zSought = false;
  while (p < end) {
    const char* cr = static_cast<const char*>(std::memchr(p, lineEnd_, static_cast<size_t>(end - p)));
    const char* stop = cr ? cr : end;
    if (!protected_) {
      if (!zSought || (z && z < p)) {
        z = static_cast<const char*>(std::memchr(p, '\x1A', static_cast<size_t>(end - p)));
        zSought = true;
      }
      if (z && z < stop) {
        pending_.append(p, static_cast<size_t>(z - p));
        // The text before the end code still counts as a last line.
        finish();
        ended_ = true;
        return false;
      }
    }
    if (!cr) {
      pending_.append(p, static_cast<size_t>(end - p));
      break;
    }
    if (pending_.empty()) {
      if (!emit(std::string_view(p, static_cast<size_t>(cr - p)))) return false;
    } else {
      pending_.append(p, static_cast<size_t>(cr - p));
      const bool go = emit(pending_);
      pending_.clear();
      if (!go) return false;
    }
    p = cr + 1;
    if (lineEnd_ == '\n') continue;
    if (p == end) {
      afterCr_ = true;
    } else if (*p == '\n') {
      ++p;
    }
  }
  return true;
}

void DocumentLineSplitter::finish() {
  if (ended_) return;
  if (!pending_.empty()) emit(pending_);
  pending_.clear();
  ended_ = true;
}

std::vector<std::string> splitDocumentLines(const std::string& bytes) {
  std::vector<std::string> lines;
  DocumentLineSplitter split([&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  split.useLineEnd(DocumentLineSplitter::lineEndFor(bytes.data(), bytes.size()));
  split.feed(bytes.data(), bytes.size());
  split.finish();
  return lines;
}

}  // namespace orv
