// The records of a document's journal. Every record is framed as
//   length (4 bytes) | CRC-32 of the payload (4 bytes) | payload
// (numbers little-endian), so that a record the writing did not finish, or
// one damaged since, is found out and dropped with everything behind it,
// never read as something else. The first record is the head: which file
// the journal belongs to. Each later one holds changes of the text, as
// pieces: from line first on, removed lines gave way to the lines the piece
// carries, and the text then ended with line lineCount. A batch record
// holds the pieces of one command or one moment of typing, edits next to
// one another joined into one piece; journals of earlier versions hold one
// change a record, and are read as well. A journal sealed with AES-256-GCM
// carries the salt and count of its key in the head, and each record of
// changes sealed whole, with a nonce of its own, bound to the head.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/sealed_text.h"

namespace orv {

struct JournalHead {
  std::string path;         // the document (DOS path)
  bool fileExisted = false;  // a new document has no file yet
  int64_t size = 0;
  int64_t modifiedNs = 0;
  uint32_t checksum = 0;      // CRC-32 of the file's bytes
  std::string passwordCheck;  // a protected document's check value; empty: plain
  std::string sealing;        // sealed records: salt, count and key check; empty: none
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

// What the records of one run of the editor are sealed with. The nonce is
// a random part, drawn anew for each run, then the record's count, so that
// no two records under a key share one.
struct JournalSeal {
  SealKey key;
  unsigned char nonce[kSealNonceSize] = {};
  std::string bound;  // the head's key check: a record fits only its head
};
// head.sealing for a key from salt and iterations: they, and the check
// that binds the key to the head's other fields.
std::string journalSealing(const JournalHead& head, const unsigned char* salt, int iterations, const SealKey& key);
// The salt and count head.sealing names; false when it names none.
bool journalSealParameters(const JournalHead& head, unsigned char* salt, int& iterations);
// The seal of a run on head with key (a fresh random part); none when the
// key does not fit the head or no random numbers are to be had.
std::optional<JournalSeal> journalSeal(const JournalHead& head, const SealKey& key);

// Builds one batch record straight into out, piece by piece and line by
// line, so that the lines cost one copy and the record one frame and one
// sum however many edits it holds. A piece stays open for more lines until
// the next one begins or the record is finished.
class BatchRecordWriter {
 public:
  explicit BatchRecordWriter(std::string& out) : out_(out) {}
  BatchRecordWriter(const BatchRecordWriter&) = delete;
  BatchRecordWriter& operator=(const BatchRecordWriter&) = delete;

  bool empty() const { return !begun_; }
  // The bytes of the record so far.
  size_t size() const { return begun_ ? out_.size() - start_ : 0; }
  // A piece behind the open one: from line first on, removed lines give
  // way to the lines that follow.
  void piece(int32_t first, int32_t removed);
  // The open piece.
  int32_t first() const { return first_; }
  int32_t removed() const { return removed_; }
  int32_t lines() const { return lines_; }
  size_t pieceBytes() const { return out_.size() - linesAt_; }
  // The open piece takes the place of more lines of the text.
  void removeMore(int32_t n) { removed_ += n; }
  // The open piece begins anew in place of removed lines from first on:
  // the lines it held go, to be given again.
  void restart(int32_t first, int32_t removed);
  void line(std::string_view text, const LineSealer& seal, bool softEnd = false);
  // Where the text ended after the open piece's edits.
  void setLineCount(int32_t n) { lineCount_ = n; }
  // Frames the record, which then stands in out from where it began;
  // empty() again after.
  void finish();

 private:
  std::string& out_;
  bool begun_ = false;
  size_t start_ = 0;    // the record's frame
  size_t pieceAt_ = 0;  // the open piece's fields
  size_t linesAt_ = 0;  // its first line
  int32_t first_ = 1, removed_ = 0, lines_ = 0, lineCount_ = 1;
  std::vector<int32_t> soft_;
  void closePiece();
};

// Builds one record of a single change, as journals of earlier versions
// hold them, straight into the pending bytes; sealed whole when seal is
// given.
class EditRecordWriter {
 public:
  EditRecordWriter(std::string& out, int32_t first, int32_t removed, int32_t lineCount, int32_t lines,
                   JournalSeal* seal = nullptr);
  void line(std::string_view text, const LineSealer& seal, bool softEnd = false);
  // False when the record could not be sealed: out is as it was before.
  bool finish();

 private:
  std::string& out_;
  size_t start_;
  int32_t lines_ = 0;
  std::vector<int32_t> soft_;
  size_t inner_ = 0;
  JournalSeal* seal_;
};

// The plain change records (as BatchRecordWriter makes them, or
// EditRecordWriter without a seal) sealed one by one behind out; false when one could not
// be (out is then as it was).
bool sealJournalRecords(std::string_view records, JournalSeal& seal, std::string& out);

struct JournalContents {
  std::optional<JournalHead> head;  // none: no journal of this editor
  std::vector<JournalEdit> edits;
  size_t wholeBytes = 0;  // the records read whole; what follows is dropped
  bool damaged = false;   // something followed them
  // What followed was whole, yet refused (a wrong sum, a seal that does
  // not open, a record out of place), not merely cut short.
  bool refused = false;
};
// Reads records up to the first that is torn, does not match its sum or,
// in a sealed journal, does not open with key. open deciphers the lines
// (none: they are read as they stand).
JournalContents readJournalRecords(std::string_view bytes, const LineOpener& open = {}, const SealKey* key = nullptr);

}  // namespace orv
