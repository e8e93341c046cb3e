// The document's journal: every change the text reports is encoded at once
// into pending records (the changed lines' new content, in the change's
// own size), and the pending records go to the journal file in idle time,
// flushed, so that a killed editor or a lost power supply costs at most the
// last second. The file is made at the first flush; saving, a normal end,
// a new document and a load remove it.
#pragma once
#include <sys/types.h>

#include <future>
#include <optional>
#include <string>
#include <vector>

#include "core/document.h"
#include "core/journal_records.h"
#include "platform/disk/journal_file.h"
#include "platform/machine/machine.h"

namespace orv {

struct JournalTarget {
  // Where the journal may go, in order: beside the document, then the
  // program directory (DOS paths of the journal file).
  std::vector<std::string> places;
  mode_t mode = 0600;
  JournalHead head;  // its checksum is summed from the file when it existed
  LineSealer seal;   // a protected document's cipher; empty: plain
};

class DocumentJournal : public ChangeListener {
 public:
  // Pending records older than this go out even while keys keep coming;
  // once the keyboard has rested for kIdle they go out at once.
  static constexpr double kMostAge = 1.0;
  static constexpr double kIdle = 0.5;

  DocumentJournal(const Document& text, Machine& machine) : text_(text), machine_(machine) {}
  ~DocumentJournal();
  DocumentJournal(const DocumentJournal&) = delete;
  DocumentJournal& operator=(const DocumentJournal&) = delete;

  // From now on every change is journalled for target.
  void begin(JournalTarget target);
  // The same, behind the first keep bytes of the journal at place, which
  // holds the changes already in the text; false when it cannot be
  // written to (the journal is then begun).
  bool resume(JournalTarget target, const std::string& place, uint64_t keep);
  // One record of the whole text in place of the fileLines lines of the
  // file: a fresh journal of a text that differs from its file already.
  void recordWholeText(int32_t fileLines);
  // Nothing more is journalled and the file goes (saved, ended, replaced).
  void removeFile();
  // Whether pending records should go out now; idle: no key came for a
  // moment.
  bool due(bool idle, double lastKeyTime) const;
  // Writes and flushes the pending records; false when the journal could
  // not be written (then it journals no more).
  bool flush();
  // Runs in every key wait: publishes the head for a fatal signal once it
  // is known and flushes when due.
  void service(bool idle, double lastKeyTime);

  void changed(const Change& c) override;

  bool recording() const { return recording_; }
  bool hasPending() const { return !pending_.empty(); }
  // The journal file's DOS path once it exists.
  const std::string& filePath() const { return file_.path(); }

 private:
  const Document& text_;
  Machine& machine_;
  JournalTarget target_;
  bool recording_ = false;
  std::string head_;  // the encoded head; empty until its checksum is known
  std::shared_future<std::optional<uint32_t>> checksum_;
  bool checksumPending_ = false;
  std::string pending_;
  double oldest_ = 0;  // when the oldest pending record came
  JournalFile file_;

  bool headReady();
  void publishPending();
  void publishPlace();
  void stopRecording();
};

// The edits of a journal made again on the text they were made on, through
// the document's own edits.
void applyJournalEdits(Document& d, const std::vector<JournalEdit>& edits);

}  // namespace orv
