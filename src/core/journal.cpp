#include "core/journal.h"

#include <chrono>

#include "platform/machine/dos_errors.h"

namespace orv {

DocumentJournal::~DocumentJournal() { withdrawJournal(this); }

void DocumentJournal::begin(JournalTarget target) {
  stopRecording();
  file_.close();
  target_ = std::move(target);
  head_.clear();
  checksumPending_ = false;
  if (target_.head.fileExisted) {
    // A big file takes a moment to sum; the typing need not wait for it.
    const std::optional<std::string> host = machine_.drives.toHost(target_.head.path);
    checksum_ = std::async(std::launch::async, [h = host.value_or(std::string())]() -> std::optional<uint32_t> {
                  if (h.empty()) return std::nullopt;
                  return hostFileChecksum(h);
                }).share();
    checksumPending_ = true;
  } else {
    head_ = journalHeadRecord(target_.head);
  }
  recording_ = true;
  publishJournalPlace(this, {}, 0, -1, {});
  if (!head_.empty()) publishPlace();
}

bool DocumentJournal::resume(JournalTarget target, const std::string& place, uint64_t keep) {
  begin(std::move(target));
  if (file_.reopen(machine_.drives, place, keep) != 0) return false;
  // The open descriptor is what a fatal signal writes to now.
  publishJournalPlace(this, {}, 0, file_.fd(), {});
  publishPending();
  return true;
}

void DocumentJournal::recordWholeText(int32_t fileLines) { changed(Change{1, fileLines, text_.lineCount()}); }

void DocumentJournal::removeFile() {
  stopRecording();
  file_.remove();
}

void DocumentJournal::stopRecording() {
  recording_ = false;
  pending_.clear();
  withdrawJournal(this);
}

bool DocumentJournal::headReady() {
  if (!head_.empty()) return true;
  if (!checksumPending_) return false;
  if (checksum_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  checksumPending_ = false;
  const std::optional<uint32_t> sum = checksum_.get();
  // A file that cannot be read again has nothing a journal could be
  // checked against: the journal would be refused anyway.
  if (!sum) {
    stopRecording();
    return false;
  }
  target_.head.checksum = *sum;
  head_ = journalHeadRecord(target_.head);
  publishPlace();
  return true;
}

// Before the file exists, a fatal signal makes it where the first flush
// would, with the head in front.
void DocumentJournal::publishPlace() {
  if (!file_.isOpen() && !target_.places.empty()) {
    const std::optional<std::string> host = machine_.drives.toHost(target_.places.front());
    if (host) publishJournalPlace(this, *host, target_.mode, -1, head_);
  }
  publishPending();
}

void DocumentJournal::publishPending() { publishJournalPending(this, pending_.data(), pending_.size()); }

void DocumentJournal::changed(const Change& c) {
  if (!recording_) return;
  if (pending_.empty()) oldest_ = machine_.steadySeconds();
  // While the bytes move, a fatal signal finds nothing to write.
  publishJournalPending(this, nullptr, 0);
  EditRecordWriter w(pending_, c.first, c.removed, text_.lineCount(), c.inserted);
  for (int32_t k = 0; k < c.inserted; ++k) w.line(text_.line(c.first + k), target_.seal, text_.softEnd(c.first + k));
  w.finish();
  publishPending();
}

bool DocumentJournal::due(bool idle, double lastKeyTime) const {
  if (!recording_ || pending_.empty()) return false;
  const double now = machine_.steadySeconds();
  return now - oldest_ >= kMostAge || (idle && now - lastKeyTime >= kIdle);
}

void DocumentJournal::service(bool idle, double lastKeyTime) {
  if (!recording_) return;
  headReady();
  if (due(idle, lastKeyTime)) flush();
}

bool DocumentJournal::flush() {
  if (!recording_) return false;
  if (pending_.empty()) return true;
  if (head_.empty()) {
    if (!checksumPending_) return false;
    checksum_.wait();
    if (!headReady()) return false;
  }
  // A fatal signal in the middle of the write must not write the same
  // records a second time: what this write leaves torn is dropped.
  publishJournalPending(this, nullptr, 0);
  int err = 0;
  if (file_.isOpen()) {
    err = file_.append(pending_);
  } else {
    err = kFileExists;
    std::string bytes = head_ + pending_;
    for (const std::string& place : target_.places) {
      err = file_.create(machine_.drives, place, target_.mode, bytes);
      if (err == 0) break;
    }
    if (err == 0) publishJournalPlace(this, {}, 0, file_.fd(), {});
  }
  if (err != 0) {
    // Nowhere to write: the text is kept as it always was, by saving.
    stopRecording();
    file_.close();
    return false;
  }
  if (pending_.capacity() > (size_t{1} << 20))
    std::string().swap(pending_);
  else
    pending_.clear();
  publishPending();
  return true;
}

void applyJournalEdits(Document& d, const std::vector<JournalEdit>& edits) {
  for (const JournalEdit& e : edits) {
    if (e.first > d.capacity()) continue;
    LineList lines;
    for (const std::string& l : e.lines) lines.add(l);
    d.replaceLines(e.first, e.removed, lines);
    d.setSoftEnds(e.first, static_cast<int32_t>(e.lines.size()), e.softEnds);
    // Where the text ended is the edit's own, whatever the replacement
    // made of the lines beyond it.
    if (d.lineCount() < e.lineCount)
      d.extendTo(e.lineCount);
    else if (d.lineCount() > e.lineCount)
      d.endAt(e.lineCount);
  }
}

}  // namespace orv
