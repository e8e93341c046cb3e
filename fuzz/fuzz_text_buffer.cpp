// The text buffer against a plain vector of lines: any series of stores,
// inserts, deletes and cuts, with compaction along the way, leaves the
// same text, the same last line and the bytes the text really holds.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "core/text_buffer.h"

using namespace orv;

namespace {

struct Reader {
  const uint8_t* p;
  size_t left;
  uint32_t byte() {
    if (left == 0) return 0;
    --left;
    return *p++;
  }
  uint32_t word() { return byte() | byte() << 8; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int32_t maxLines = 1 + static_cast<int32_t>(in.byte() % 60);
  TextBuffer b;
  b.reset(maxLines);
  const int32_t cap = maxLines + 20;
  std::vector<std::string> model(static_cast<size_t>(cap) + 1);  // 1-based
  int32_t count = 1;
  while (in.left > 0) {
    const uint32_t op = in.byte() % 6;
    // The callers' rule: no text beyond lineCount, which grows to at most
    // maxLines as lines are stored or inserted.
    const int32_t n = 1 + static_cast<int32_t>(in.byte() % static_cast<uint32_t>(std::min(count + 1, maxLines)));
    const size_t len = in.byte() % 90;
    std::string text(len, static_cast<char>('a' + in.byte() % 26));
    if (len > 3) text[len / 2] = ' ';
    b.lineCount = count;
    switch (op) {
      case 0:
        b.setLine(n, text);
        model[static_cast<size_t>(n)] = text;
        count = std::max(count, n);
        break;
      case 1:  // insertLine: n..count move up one
        if (count >= maxLines) break;
        b.insertLine(n, text);
        for (int32_t k = count + 1; k > n; --k) model[static_cast<size_t>(k)] = model[static_cast<size_t>(k - 1)];
        model[static_cast<size_t>(n)] = text;
        ++count;
        break;
      case 2: {
        const int32_t c = 1 + static_cast<int32_t>(len % 5);
        if (n > count) break;
        b.lineCount = count;
        b.deleteLines(n, c);
        const int32_t gone = std::min(c, count - n + 1);
        for (int32_t k = n; k <= count; ++k)
          model[static_cast<size_t>(k)] = k + gone <= count ? model[static_cast<size_t>(k + gone)] : std::string();
        count = std::max(1, count - gone);
        break;
      }
      case 3:
        b.keepFront(n, len);
        model[static_cast<size_t>(n)] = model[static_cast<size_t>(n)].substr(0, std::min(len, model[static_cast<size_t>(n)].size()));
        break;
      case 4:
        b.dropFront(n, len);
        model[static_cast<size_t>(n)].erase(0, std::min(len, model[static_cast<size_t>(n)].size()));
        break;
      case 5:
        b.setLine(n, b.line(std::max(1, n - 1)));  // a view into the buffer itself
        model[static_cast<size_t>(n)] = model[static_cast<size_t>(std::max(1, n - 1))];
        count = std::max(count, n);
        break;
    }
    int64_t bytes = 0;
    int32_t last = 0;
    for (int32_t k = 1; k <= cap; ++k) {
      if (b.line(k) != model[static_cast<size_t>(k)]) __builtin_trap();
      bytes += TextBuffer::storedBytes(model[static_cast<size_t>(k)].size());
      if (!model[static_cast<size_t>(k)].empty()) last = k;
    }
    if (b.lastTextLine() != last) __builtin_trap();
    if (b.bytesUsed() != bytes + TextBuffer::kRecordBytes * last) __builtin_trap();
  }
  return 0;
}
