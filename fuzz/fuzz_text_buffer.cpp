// The text buffer against a plain vector of lines: any series of stores,
// inserts, deletes, cuts, batches and emptyings, short lines and long ones
// (two length bytes, kept apart), with the compaction their waste brings,
// leaves the same text, the same last line, the bytes the text really holds
// and its waste within bound. With the journal on (the first flags bit),
// taking the splices back to an earlier mark gives that mark's text, and
// putting them in force again gives the latest text; an undo may also be
// followed by new changes, as a new step drops the steps taken back.
// The second flags bit lays every chunk out by pairs of bytes, as the
// text past the first 2 GiB is; the next three bits, when not all 0, keep
// the line records in blocks of 2 to 8, so that most changes split, merge
// or empty a block or cross from one into the next.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "core/text_buffer.h"

#include "fuzz_reader.h"

using namespace orv;

namespace {

using Reader = FuzzReader;

// The waste compaction keeps the chunks within: a quarter megabyte beyond
// an eighth of the text.
constexpr int64_t kWasteBound = 256 * 1024;

// The text as a step left it, with the number of steps up to it.
struct Mark {
  size_t steps;
  std::vector<std::string> model;
  int32_t count;
};

// unit: 2 where every chunk counts pairs of bytes, as past the first 2 GiB.
void check(const TextBuffer& b, const std::vector<std::string>& model, int32_t cap, size_t unit) {
  int64_t bytes = 0;
  int32_t last = 0;
  for (int32_t k = 1; k <= cap; ++k) {
    if (b.line(k) != model[static_cast<size_t>(k)]) __builtin_trap();
    bytes += TextBuffer::storedBytes(model[static_cast<size_t>(k)].size(), unit);
    if (!model[static_cast<size_t>(k)].empty()) last = k;
  }
  if (b.lastTextLine() != last) __builtin_trap();
  if (b.bytesUsed() != bytes + TextBuffer::kRecordBytes * last) __builtin_trap();
  if (b.wasteBytes() < 0 || b.wasteBytes() > kWasteBound + b.lineBytes() / 8) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Reader in{data, size};
  const int32_t maxLines = 1 + static_cast<int32_t>(in.byte() % 60);
  const uint32_t flags = in.byte();
  const bool journalled = (flags & 1) != 0;
  const size_t unit = (flags & 2) != 0 ? 2 : 1;
  const size_t smallBlocks = (flags >> 2) & 7;
  TextBuffer b(TextBuffer::Geometry{.exactSlots = unit == 2 ? 1u : size_t{1} << 11,
                                    .blockRecords = smallBlocks != 0 ? smallBlocks + 1 : size_t{1} << 12});
  // As the undo history keeps them: the splices of the open step, which
  // may extend one another, and those of the steps closed before.
  std::vector<Splice> pending;
  std::vector<std::vector<Splice>> steps;
  if (journalled) b.setJournal(&pending);
  const auto closeStep = [&] {
    if (pending.empty()) return;
    steps.push_back(std::move(pending));
    pending.clear();
  };
  b.reset(maxLines);
  const int32_t cap = maxLines + 20;
  std::vector<std::string> model(static_cast<size_t>(cap) + 1);  // 1-based
  int32_t count = 1;
  std::deque<Mark> marks;
  if (journalled) {
    closeStep();
    marks.push_back({steps.size(), model, count});
  }
  while (in.left > 0) {
    const uint32_t op = in.byte() % 12;
    // The callers' rule: no text beyond lineCount, which grows to at most
    // maxLines as lines are stored or inserted.
    const int32_t n = 1 + static_cast<int32_t>(in.byte() % static_cast<uint32_t>(std::min(count + 1, maxLines)));
    // Mostly short lines; now and then one with two length bytes or one
    // long enough to be kept apart, whose replacements soon need compaction.
    const uint32_t lenByte = in.byte();
    const size_t len = lenByte < 200 ? lenByte % 90 : 128 + (lenByte - 200) * 300 + in.byte();
    const uint32_t fill = in.byte();
    std::string text(len, ' ');
    for (size_t i = 0; i < len; ++i) text[i] = static_cast<char>('a' + (fill + i % 7) % 26);
    if (len > 3) text[len / 2] = ' ';
    switch (op) {
      case 0:
        b.setLine(n, text);
        model[static_cast<size_t>(n)] = text;
        count = std::max(count, n);
        break;
      case 1:  // insertLine: n..count move up one
      case 11: {
        if (count >= maxLines) break;
        // Also a view into the buffer itself.
        const std::string s = op == 1 ? text : model[static_cast<size_t>(std::max(1, n - 1))];
        if (op == 1) b.insertLine(n, text, count);
        else b.insertLine(n, b.line(std::max(1, n - 1)), count);
        for (int32_t k = count + 1; k > n; --k) model[static_cast<size_t>(k)] = model[static_cast<size_t>(k - 1)];
        model[static_cast<size_t>(n)] = s;
        ++count;
        break;
      }
      case 2: {
        const int32_t c = 1 + static_cast<int32_t>(len % 5);
        if (n > count) break;
        b.deleteLines(n, c, count);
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
      case 6: {  // a batch of lines, as block copy inserts them
        const int32_t k = 1 + static_cast<int32_t>(fill % 4);
        if (count + k > maxLines) break;
        LineList lines;
        std::vector<std::string> added;
        for (int32_t j = 0; j < k; ++j) {
          added.push_back(j % 2 == 0 ? text.substr(0, text.size() / static_cast<size_t>(j + 1)) : std::string());
          lines.add(added.back());
        }
        b.insertLines(n, std::move(lines), count);
        for (int32_t m = count + k; m >= n + k; --m) model[static_cast<size_t>(m)] = model[static_cast<size_t>(m - k)];
        for (int32_t j = 0; j < k; ++j) model[static_cast<size_t>(n + j)] = added[static_cast<size_t>(j)];
        count += k;
        break;
      }
      case 7:  // a step ends
        if (!journalled) break;
        closeStep();
        marks.push_back({steps.size(), model, count});
        if (marks.size() > 6) marks.pop_front();
        break;
      case 8:
      case 9: {  // undo back to a mark; then redo all, or go on from there
        if (!journalled || marks.empty()) break;
        closeStep();
        const Mark& m = marks[fill % marks.size()];
        const size_t keep = m.steps;
        b.setJournal(nullptr);
        for (size_t j = steps.size(); j > keep; --j)
          for (auto sp = steps[j - 1].rbegin(); sp != steps[j - 1].rend(); ++sp) b.undoSplice(*sp);
        check(b, m.model, cap, unit);
        if (op == 8) {
          for (size_t j = keep; j < steps.size(); ++j)
            for (Splice& sp : steps[j]) b.redoSplice(sp);
        } else {
          steps.resize(keep);
          model = m.model;
          count = m.count;
          while (marks.back().steps > keep) marks.pop_back();
        }
        b.setJournal(&pending);
        break;
      }
      case 10:
        if (fill % 8 != 0) break;  // rare: the text goes whole
        b.reset(maxLines);
        std::fill(model.begin(), model.end(), std::string());
        count = 1;
        break;
    }
    check(b, model, cap, unit);
  }
  return 0;
}
