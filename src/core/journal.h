// The document's journal: every change the text reports is encoded at once
// (the changed lines' new content, in the change's own size) into the
// record of the command at work, edits next to one another joined; at the
// next key wait the record goes to the journal's writer, which puts the
// records into the journal file in idle time, flushed, on a thread of its
// own, so that a killed editor or a lost power supply costs at most the
// last second and no key waits for the disk. A command that changes much
// hands its record on every few megabytes. The file is made at the first
// flush; saving, a normal end, a new document and a load remove it.
#pragma once
#include <sys/types.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/journal_records.h"
#include "platform/disk/journal_writer.h"
#include "platform/machine/machine.h"
#include "platform/machine/sealed_text.h"

namespace orv {

struct JournalTarget {
  // Where the journal may go, in order: beside the document, then the
  // program directory (DOS paths of the journal file).
  std::vector<std::string> places;
  mode_t mode = 0600;
  JournalHead head;  // its checksum is summed from the file when it existed
  LineSealer seal;   // a protected document's line cipher; empty: plain
  // A document sealed with AES: its records are sealed whole under a key
  // from this password (empty: none).
  std::string sealPassword;
  int sealIterations = kSealIterations;
};

class DocumentJournal : public ChangeListener {
 public:
  // Records older than this go out even while keys keep coming; once the
  // keyboard has rested for kIdle they go out at once.
  static constexpr double kMostAge = 1.0;
  static constexpr double kIdle = 0.5;
  // A record of a big command goes to the writer once it is this long.
  static constexpr size_t kRecordBytes = size_t{4} << 20;
  // An open piece up to this long is written anew when an edit overlaps
  // it (typing in a line); a longer one is followed by a piece of its own.
  static constexpr size_t kRewriteBytes = 4096;

  DocumentJournal(const Document& text, Machine& machine) : text_(text), machine_(machine), writer_(machine.drives) {}
  DocumentJournal(const DocumentJournal&) = delete;
  DocumentJournal& operator=(const DocumentJournal&) = delete;

  // From now on every change is journalled for target.
  void begin(JournalTarget target);
  // The same, behind the first keep bytes of the journal at place, whose
  // head is head and which holds the changes already in the text; key is
  // a sealed journal's. False when it cannot be written to (the journal
  // is then begun afresh).
  bool resume(JournalTarget target, const std::string& place, uint64_t keep, const JournalHead& head,
              const SealKey* key = nullptr);
  // One record of the whole text in place of the fileLines lines of the
  // file: a fresh journal of a text that differs from its file already.
  void recordWholeText(int32_t fileLines);
  // Nothing more is journalled and the file goes (saved, ended, replaced),
  // once the writer is done with what it has in hand.
  void removeFile();
  // Whether the records should go out now; idle: no key came for a moment.
  bool due(bool idle, double lastKeyTime) const;
  // Writes and flushes everything and waits for it; false when the journal
  // could not be written (then it journals no more).
  bool flush();
  // Waits for what the writer was asked for (tests look at the file then).
  void waitWritten() { writer_.waitFlushed(); }
  // Waits until the head is known (the checksum summed, the key derived);
  // until then records wait in memory. False when it cannot be made.
  bool waitHead();
  // Runs in every key wait: hands the command's record on, makes the head
  // once it is known and asks the writer to write when due. It never waits
  // for the disk.
  void service(bool idle, double lastKeyTime);

  void changed(const Change& c) override;

  bool recording() const { return recording_; }
  // Records not yet asked to go out.
  bool hasPending() const { return !early_.empty() || unrequested_ || !batch_.empty(); }
  // The journal file's DOS path once it exists.
  std::string filePath() const { return writer_.filePath(); }

 private:
  // What a journal needs before its head can be written, worked out
  // beside the typing: the file's checksum and a sealed journal's key.
  struct Prepared {
    std::optional<uint32_t> checksum;
    std::optional<SealKey> key;
  };
  // The key of the last sealed journal, kept for the next one of the same
  // password (after a save): it is derived once.
  struct DerivedKey {
    std::string password;
    int iterations = 0;
    unsigned char salt[kSealSaltSize] = {};
    SealKey key;
  };

  const Document& text_;
  Machine& machine_;
  JournalTarget target_;
  bool recording_ = false;
  bool headKnown_ = false;
  std::shared_future<Prepared> prepared_;
  bool preparing_ = false;
  unsigned char salt_[kSealSaltSize] = {};
  std::optional<JournalSeal> seal_;
  std::optional<DerivedKey> derived_;
  std::string early_;   // records made before the head was known
  std::string record_;  // the record being made
  BatchRecordWriter batch_{record_};
  std::string sealed_;  // the record sealed, on its way
  bool unrequested_ = false;
  double oldest_ = 0;  // when the oldest record not yet asked for came
  JournalWriter writer_;

  bool headReady();
  void makeHead(const Prepared& p);
  void stopRecording();
  // The lines first.. of the text, count of them, into the open piece; a
  // record grown too long on the way goes on, the rest in the next one.
  void addLines(int32_t first, int32_t count);
  // The record made so far goes to the writer (or waits for the head);
  // false when it could not be sealed (then nothing is journalled).
  bool handOver();
  void dropBatch();
};

// The edits of a journal made again on the text they were made on, through
// the document's own edits.
void applyJournalEdits(Document& d, const std::vector<JournalEdit>& edits);

}  // namespace orv
