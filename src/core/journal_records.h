// The records of a document's journal. Every record is framed as
//   length (4 bytes) | CRC-32 of the payload (4 bytes) | payload
// (numbers little-endian), so that a record the writing did not finish, or
// one damaged since, is found out and dropped with everything behind it,
// never read as something else. The first record is the head: which file
// the journal belongs to. Each later one is one change of the text: from
// line first on, removed lines gave way to the lines it carries, and the
// text then ended with line lineCount.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orv {

struct JournalHead {
  std::string path;         // the document (DOS path)
  bool fileExisted = false;  // a new document has no file yet
  int64_t size = 0;
  int64_t modifiedNs = 0;
  uint32_t checksum = 0;      // CRC-32 of the file's bytes
  std::string passwordCheck;  // a protected document's check value; empty: plain
  bool operator==(const JournalHead&) const = default;
};

struct JournalEdit {
  int32_t first = 1;
  int32_t removed = 0;
  int32_t lineCount = 1;
  std::vector<std::string> lines;
  // The offsets among lines of those that end softly (written as one line
  // with the next one).
  std::vector<int32_t> softEnds;
  bool operator==(const JournalEdit&) const = default;
};

// A line as it goes into a record (enciphered for a protected document)
// and as it comes out again.
using LineSealer = std::function<void(std::string& out, std::string_view line)>;
using LineOpener = std::function<std::string(std::string_view sealed)>;

std::string journalHeadRecord(const JournalHead& head);

// Builds one change record straight into the pending bytes, line by line,
// so that a big block costs no copy of its own.
class EditRecordWriter {
 public:
  EditRecordWriter(std::string& out, int32_t first, int32_t removed, int32_t lineCount, int32_t lines);
  void line(std::string_view text, const LineSealer& seal, bool softEnd = false);
  void finish();

 private:
  std::string& out_;
  size_t start_;
  int32_t lines_ = 0;
  std::vector<int32_t> soft_;
};

struct JournalContents {
  std::optional<JournalHead> head;  // none: no journal of this editor
  std::vector<JournalEdit> edits;
  size_t wholeBytes = 0;  // the records read whole; what follows is dropped
  bool damaged = false;   // something followed them
};
// Reads records up to the first that is torn or does not match its sum.
// open deciphers the lines (none: they are read as they stand).
JournalContents readJournalRecords(std::string_view bytes, const LineOpener& open = {});

}  // namespace orv
