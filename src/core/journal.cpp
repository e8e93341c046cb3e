#include "core/journal.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>

#include "platform/machine/dos_errors.h"

namespace orv {

void DocumentJournal::begin(JournalTarget target) {
  stopRecording();
  target_ = std::move(target);
  headKnown_ = false;
  preparing_ = false;
  seal_.reset();
  Prepared now;
  const std::string& password = target_.sealPassword;
  const bool derivedFits =
      derived_ && derived_->password == password && derived_->iterations == target_.sealIterations;
  if (!password.empty()) {
    if (derivedFits) {
      std::memcpy(salt_, derived_->salt, sizeof salt_);
      now.key = derived_->key;
    } else if (!sealRandomBytes(salt_, sizeof salt_)) {
      return;  // without random numbers nothing is sealed, and nothing plain is written
    }
  }
  const bool needKey = !password.empty() && !derivedFits;
  if (target_.head.fileExisted || needKey) {
    // A big file takes a moment to sum, and a key to derive; the typing
    // need not wait for either.
    const std::optional<std::string> host =
        target_.head.fileExisted ? machine_.drives.toHost(target_.head.path) : std::string();
    std::array<unsigned char, kSealSaltSize> salt;
    std::memcpy(salt.data(), salt_, salt.size());
    prepared_ = std::async(std::launch::async, [exists = target_.head.fileExisted, h = host.value_or(std::string()),
                                                password = needKey ? password : std::string(), salt,
                                                iterations = target_.sealIterations, now]() {
                  Prepared p = now;
                  if (exists && !h.empty()) p.checksum = hostFileChecksum(h);
                  if (!password.empty()) p.key = deriveSealKey(password, salt.data(), iterations);
                  return p;
                }).share();
    preparing_ = true;
  }
  writer_.startFresh(target_.places, target_.mode);
  recording_ = true;
  if (!preparing_) makeHead(now);
}

bool DocumentJournal::resume(JournalTarget target, const std::string& place, uint64_t keep, const JournalHead& head,
                             const SealKey* key) {
  stopRecording();
  std::optional<JournalSeal> seal;
  if (key) seal = journalSeal(head, *key);
  // The records behind must be of the journal's own kind: sealed behind a
  // sealed head, never plain in the journal of a protected text.
  if (key ? !seal || target.sealPassword.empty() : !target.sealPassword.empty()) {
    begin(std::move(target));
    return false;
  }
  if (writer_.startReopened(place, keep) != 0) {
    begin(std::move(target));
    return false;
  }
  target_ = std::move(target);
  preparing_ = false;
  headKnown_ = true;  // it is in the file
  seal_ = std::move(seal);
  // A later journal of the same password (after a save) takes this key.
  if (key && journalSealParameters(head, salt_, target_.sealIterations)) {
    derived_ = DerivedKey{target_.sealPassword, target_.sealIterations, {}, *key};
    std::memcpy(derived_->salt, salt_, sizeof salt_);
  }
  recording_ = true;
  return true;
}

void DocumentJournal::recordWholeText(int32_t fileLines) { changed(Change{1, fileLines, text_.lineCount()}); }

void DocumentJournal::removeFile() {
  recording_ = false;
  dropBatch();
  early_.clear();
  unrequested_ = false;
  writer_.end(true);
}

void DocumentJournal::stopRecording() {
  recording_ = false;
  dropBatch();
  early_.clear();
  unrequested_ = false;
  writer_.end(false);
}

void DocumentJournal::makeHead(const Prepared& p) {
  if (target_.head.fileExisted) {
    // A file that cannot be read again has nothing a journal could be
    // checked against: the journal would be refused anyway.
    if (!p.checksum) return stopRecording();
    target_.head.checksum = *p.checksum;
  }
  if (!target_.sealPassword.empty()) {
    if (!p.key) return stopRecording();
    target_.head.sealing = journalSealing(target_.head, salt_, target_.sealIterations, *p.key);
    seal_ = journalSeal(target_.head, *p.key);
    if (!seal_) return stopRecording();
    derived_ = DerivedKey{target_.sealPassword, target_.sealIterations, {}, *p.key};
    std::memcpy(derived_->salt, salt_, sizeof salt_);
  }
  std::string bytes = journalHeadRecord(target_.head);
  if (!seal_)
    bytes += early_;
  else if (!sealJournalRecords(early_, *seal_, bytes))  // what came before the key was there
    return stopRecording();
  early_.clear();
  headKnown_ = true;
  writer_.append(bytes);
}

bool DocumentJournal::headReady() {
  if (headKnown_) return true;
  if (!preparing_ || prepared_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return false;
  preparing_ = false;
  makeHead(prepared_.get());
  return headKnown_;
}

void DocumentJournal::changed(const Change& c) {
  if (!recording_) return;
  if (!hasPending()) oldest_ = machine_.steadySeconds();
  unrequested_ = true;
  const int32_t count = text_.lineCount();
  const int32_t end = batch_.first() + batch_.lines();  // behind the open piece
  if (batch_.empty()) {
    batch_.piece(c.first, c.removed);
    addLines(c.first, c.inserted);
  } else if (c.first == end) {
    // Right behind the open piece (a run of lines re-broken, a block
    // command line by line): the piece grows.
    batch_.removeMore(c.removed);
    addLines(c.first, c.inserted);
  } else if (c.first < end && c.first + c.removed >= batch_.first() && batch_.pieceBytes() <= kRewriteBytes) {
    // Over a short piece (typing in a line): one piece of both, its lines
    // taken anew from the text.
    const int32_t lo = std::min(batch_.first(), c.first);
    const int32_t hi = std::max(end, c.first + c.removed);  // before this change
    const int32_t removed = hi - (batch_.lines() - batch_.removed()) - lo;
    batch_.restart(lo, removed);
    addLines(lo, hi - lo - c.removed + c.inserted);
  } else {
    // Elsewhere: the open piece stands as it was before this change.
    batch_.piece(c.first, c.removed);
    addLines(c.first, c.inserted);
  }
  if (!recording_) return;
  batch_.setLineCount(count);
  // Written while the command goes on, so that its records take no memory;
  // flushed when due, as any.
  if (batch_.size() >= kRecordBytes && handOver() && headKnown_) writer_.requestWrite();
}

void DocumentJournal::addLines(int32_t first, int32_t count) {
  for (int32_t k = 0; k < count; ++k) {
    const int32_t n = first + k;
    batch_.line(text_.line(n), target_.seal, text_.softEnd(n));
    if (batch_.size() < kRecordBytes || k + 1 == count) continue;
    // A big change goes on in a record of its own: the lines to come are
    // put in front of the ones this one leaves.
    const int32_t rest = count - k - 1;
    batch_.setLineCount(std::max(1, text_.lineCount() - rest));
    if (!handOver()) return;
    if (headKnown_) writer_.requestWrite();
    batch_.piece(n + 1, 0);
  }
}

bool DocumentJournal::handOver() {
  if (batch_.empty()) return true;
  batch_.finish();
  if (!headKnown_) {
    early_ += record_;
  } else if (seal_) {
    sealed_.clear();
    // A record missing would make the later ones wrong.
    if (!sealJournalRecords(record_, *seal_, sealed_)) {
      stopRecording();
      return false;
    }
    writer_.take(sealed_);
  } else {
    // A big record goes with its memory; record_ gets memory written before.
    writer_.take(record_);
  }
  record_.clear();
  return true;
}

void DocumentJournal::dropBatch() {
  if (!batch_.empty()) batch_.finish();
  record_.clear();
}

bool DocumentJournal::due(bool idle, double lastKeyTime) const {
  if (!recording_ || !headKnown_ || !unrequested_) return false;
  const double now = machine_.steadySeconds();
  return now - oldest_ >= kMostAge || (idle && now - lastKeyTime >= kIdle);
}

void DocumentJournal::service(bool idle, double lastKeyTime) {
  if (!recording_) return;
  // The command is done: its record goes on, and a big one's room back.
  if (!handOver()) return;
  if (record_.capacity() > (size_t{1} << 20)) std::string().swap(record_);
  if (sealed_.capacity() > (size_t{1} << 20)) std::string().swap(sealed_);
  if (idle && !hasPending()) writer_.dropSpares();
  headReady();
  // Nowhere to write: the text is kept as it always was, by saving.
  if (writer_.failed()) return stopRecording();
  if (due(idle, lastKeyTime)) {
    writer_.requestFlush();
    unrequested_ = false;
  }
}

bool DocumentJournal::waitHead() {
  if (!recording_) return false;
  if (!headKnown_ && preparing_) prepared_.wait();
  return headReady();
}

bool DocumentJournal::flush() {
  if (!recording_ || !handOver()) return false;
  if (!waitHead()) return false;
  unrequested_ = false;
  if (!writer_.flush()) {
    stopRecording();
    return false;
  }
  return true;
}

void applyJournalEdits(Document& d, const std::vector<JournalEdit>& edits) {
  for (const JournalEdit& e : edits) {
    if (e.first > d.capacity()) continue;
    LineList lines;
    for (const std::string& l : e.lines) lines.add(l);
    // A damaged journal may name more lines than the text can hold.
    d.replaceLines(e.first, std::min(e.removed, d.capacity() - e.first + 1), lines);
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
