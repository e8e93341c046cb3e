// The journal's records as a later start reads them, from a file that may
// hold anything: the input is cut into payloads (two bytes of length, then
// the payload), each framed with its right sum behind a head, so that the
// reader's own parsing of changes is what gets tried. Reading never fails
// hard; what it gives is well formed, written again as a batch it reads the
// same, and it applies to a text without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/journal.h"
#include "core/journal_records.h"
#include "platform/machine/crc32.h"

using namespace orv;

namespace {

void put32(std::string& out, uint32_t v) {
  for (int k = 0; k < 4; ++k) out += static_cast<char>(v >> (8 * k));
}

void check(bool ok) {
  if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JournalHead head;
  head.path = "D:\\BRIEF.TXT";
  std::string bytes = journalHeadRecord(head);
  for (size_t at = 0; at + 2 <= size;) {
    const size_t n = std::min<size_t>(data[at] | size_t{data[at + 1]} << 8, size - at - 2);
    const std::string_view payload(reinterpret_cast<const char*>(data + at + 2), n);
    put32(bytes, static_cast<uint32_t>(n));
    put32(bytes, crc32(payload));
    bytes.append(payload);
    at += 2 + n;
  }
  const JournalContents c = readJournalRecords(bytes);
  check(c.head.has_value() && c.wholeBytes <= bytes.size());
  for (const JournalEdit& e : c.edits) {
    check(e.first >= 1 && e.removed >= 0 && e.lineCount >= 1);
    for (size_t k = 0; k < e.softEnds.size(); ++k)
      check(e.softEnds[k] >= 0 && static_cast<size_t>(e.softEnds[k]) < e.lines.size() &&
            (k == 0 || e.softEnds[k] > e.softEnds[k - 1]));
  }
  // Written again as one batch: the same changes.
  std::string again = journalHeadRecord(head);
  BatchRecordWriter w(again);
  for (const JournalEdit& e : c.edits) {
    w.piece(e.first, e.removed);
    size_t soft = 0;
    for (size_t k = 0; k < e.lines.size(); ++k) {
      const bool end = soft < e.softEnds.size() && static_cast<size_t>(e.softEnds[soft]) == k;
      soft += end;
      w.line(e.lines[k], {}, end);
    }
    w.setLineCount(e.lineCount);
  }
  w.finish();
  const JournalContents back = readJournalRecords(again);
  check(back.edits == c.edits && !back.damaged);
  Document d;
  d.reset(200);
  d.setLine(1, "eins");
  d.extendTo(3);
  applyJournalEdits(d, c.edits);
  check(d.lineCount() >= 1 && d.lineCount() <= d.maxLines());
  return 0;
}
