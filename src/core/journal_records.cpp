/*
 * Turns journal heads and edits into framed binary records and reads them back. A frame is the
 * payload's length and its crc32, and the payload's first byte is a tag that tells head, edit,
 * batch and sealed records apart. The writers append to a string, leave room for what is not known
 * yet and fill it in when a piece or record is finished. For a sealed journal, journalSealing puts
 * a key check into the head, journalSeal tests a key against it, and the records behind carry
 * nonces that count upwards. readJournalRecords takes the head first, then the changes in file
 * order, and stops at the first record that does not fit, keeping those before it.
 */
#include "core/journal_records.h"

#include <cstring>

#include "platform/machine/crc32.h"

namespace orv {

namespace {

constexpr char kHeadTag = 'H';
constexpr char kEditTag = 'E';
constexpr char kBatchTag = 'B';
constexpr char kSealedTag = 'S';
// The sealing field of a head is the salt, the iteration count in four bytes and the key check's
// tag, in this order.
constexpr size_t kSealingSize = kSealSaltSize + 4 + kSealTagSize;
// A nonce is a random part followed by a four-byte count, which countOf and nextNonce read and
// write.
constexpr size_t kRandomPart = kSealNonceSize - 4;
constexpr std::string_view kMagic = "ORVJ1";
// Four bytes of payload length, then four bytes of crc32.
constexpr size_t kFrame = 8;

// Low byte first whatever the machine, so 0x12345678 goes out as 78 56 34 12; set32 and
// Reader::u32 keep the same order.
void put32(std::string& out, uint32_t v) {
  char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
  out.append(b, 4);
}

void put64(std::string& out, uint64_t v) {
  put32(out, static_cast<uint32_t>(v));
  put32(out, static_cast<uint32_t>(v >> 32));
}

void putText(std::string& out, std::string_view t) {
  put32(out, static_cast<uint32_t>(t.size()));
  out.append(t);
}

void set32(std::string& out, size_t at, uint32_t v) {
  for (int k = 0; k < 4; ++k) out[at + static_cast<size_t>(k)] = static_cast<char>(v >> (8 * k));
}

// A line of a record: its text behind its length, or what the sealer made
// of it behind that one's length.
void putLine(std::string& out, std::string_view text, const LineSealer& seal) {
  if (!seal) {
    putText(out, text);
    return;
  }
  // The sealed length is known only after the sealer has appended its bytes, so a zero holds its
  // place. With at = 100 and five sealed bytes, out ends at 109 and 109 - 100 - 4 = 5 is filled
  // in.
  const size_t at = out.size();
  put32(out, 0);
  seal(out, text);
  set32(out, at, static_cast<uint32_t>(out.size() - at - 4));
}

// Reads a payload field by field; any read past its end makes it bad.
class Reader {
 public:
  explicit Reader(std::string_view p) : p_(p) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return at_ == p_.size(); }
  uint32_t u32() {
    if (p_.size() - at_ < 4) return fail();
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(p_[at_ + static_cast<size_t>(k)]);
    at_ += 4;
    return v;
  }
  uint64_t u64() {
    // The low half must be read in a statement of its own, since put64 writes it first.
    const uint64_t lo = u32();
    return lo | uint64_t{u32()} << 32;
  }
  char byte() {
    if (at_ >= p_.size()) return static_cast<char>(fail());
    return p_[at_++];
  }
  std::string_view text() {
    const uint32_t n = u32();
    // The ok_ test matters because a failed u32 gives 0, which would otherwise pass for an empty
    // text.
    if (!ok_ || p_.size() - at_ < n) return fail(), std::string_view();
    std::string_view t = p_.substr(at_, n);
    at_ += n;
    return t;
  }

 private:
  std::string_view p_;
  size_t at_ = 0;
  bool ok_ = true;
  uint32_t fail() {
    ok_ = false;
    // Moving to the end makes later reads of numbers and bytes fail too, so callers may read
    // several fields and ask ok() once. A loop on atEnd() alone would take this for a good end,
    // hence the test of both.
    at_ = p_.size();
    return 0;
  }
};

// Everything from start to the end of out counts as this record, so it must be the last thing in
// out and complete. The sum covers the payload, not the length in front of it.
void frame(std::string& out, size_t start) {
  const std::string_view payload(out.data() + start + kFrame, out.size() - start - kFrame);
  set32(out, start, static_cast<uint32_t>(payload.size()));
  set32(out, start + 4, crc32(payload));
}

std::optional<JournalHead> parseHead(std::string_view payload) {
  Reader r(payload);
  JournalHead h;
  if (r.byte() != kHeadTag || r.text() != kMagic) return std::nullopt;
  h.path = r.text();
  h.fileExisted = r.byte() != 0;
  h.size = static_cast<int64_t>(r.u64());
  h.modifiedNs = static_cast<int64_t>(r.u64());
  h.checksum = r.u32();
  h.passwordCheck = r.text();
  // Journals of earlier versions end here.
  if (r.ok() && !r.atEnd()) h.sealing = r.text();
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  // The field is later cut at fixed places, so a size other than the full one is refused here.
  if (!h.sealing.empty() && h.sealing.size() != kSealingSize) return std::nullopt;
  return h;
}

std::optional<JournalEdit> parseEdit(std::string_view payload, const LineOpener& open) {
  Reader r(payload);
  JournalEdit e;
  if (r.byte() != kEditTag) return std::nullopt;
  e.first = static_cast<int32_t>(r.u32());
  e.removed = static_cast<int32_t>(r.u32());
  e.lineCount = static_cast<int32_t>(r.u32());
  const uint32_t n = r.u32();
  if (!r.ok() || e.first < 1 || e.removed < 0 || e.lineCount < 1) return std::nullopt;
  // Each line takes at least its length field.
  if (n > payload.size() / 4) return std::nullopt;
  e.lines.reserve(n);
  for (uint32_t k = 0; k < n && r.ok(); ++k) {
    const std::string_view t = r.text();
    e.lines.push_back(open ? open(t) : std::string(t));
  }
  if (r.ok() && !r.atEnd()) {
    const uint32_t soft = r.u32();
    if (soft > n) return std::nullopt;
    for (uint32_t k = 0; k < soft && r.ok(); ++k) {
      const uint32_t at = r.u32();
      // Soft ends are line indexes from 0, strictly rising: with three lines, 0 then 2 is taken,
      // while 2 then 0, 1 twice or a 3 is refused.
      if (at >= n || (!e.softEnds.empty() && static_cast<int32_t>(at) <= e.softEnds.back())) return std::nullopt;
      e.softEnds.push_back(static_cast<int32_t>(at));
    }
  }
  if (!r.ok() || !r.atEnd()) return std::nullopt;
  return e;
}

// The pieces of a batch record, one after another up to its end: each
// with its lines and then its soft ends, counted.
bool parseBatch(std::string_view payload, const LineOpener& open, std::vector<JournalEdit>& out) {
  Reader r(payload);
  if (r.byte() != kBatchTag) return false;
  // All or nothing: a fault in a later piece also takes back the pieces already added, so out
  // never holds half a record.
  const size_t before = out.size();
  while (r.ok() && !r.atEnd()) {
    JournalEdit e;
    e.first = static_cast<int32_t>(r.u32());
    e.removed = static_cast<int32_t>(r.u32());
    e.lineCount = static_cast<int32_t>(r.u32());
    const uint32_t n = r.u32();
    if (!r.ok() || e.first < 1 || e.removed < 0 || e.lineCount < 1 || n > payload.size() / 4) break;
    e.lines.reserve(n);
    for (uint32_t k = 0; k < n && r.ok(); ++k) {
      const std::string_view t = r.text();
      e.lines.push_back(open ? open(t) : std::string(t));
    }
    // Unlike in a single edit record, the soft count is there even when it is 0; without it the
    // next piece's start could not be told.
    const uint32_t soft = r.u32();
    if (!r.ok() || soft > n) break;
    for (uint32_t k = 0; k < soft && r.ok(); ++k) {
      const uint32_t at = r.u32();
      if (at >= n || (!e.softEnds.empty() && static_cast<int32_t>(at) <= e.softEnds.back())) {
        out.resize(before);
        return false;
      }
      e.softEnds.push_back(static_cast<int32_t>(at));
    }
    if (!r.ok()) break;
    out.push_back(std::move(e));
  }
  if (r.ok() && r.atEnd()) return true;
  out.resize(before);
  return false;
}

// The changes of a record's payload, of either kind, behind out.
bool parseChanges(std::string_view payload, const LineOpener& open, std::vector<JournalEdit>& out) {
  if (!payload.empty() && payload[0] == kBatchTag) return parseBatch(payload, open, out);
  std::optional<JournalEdit> e = parseEdit(payload, open);
  if (!e) return false;
  out.push_back(std::move(*e));
  return true;
}

// What the key check stands for: every field of the head but the check.
std::string headIdentity(const JournalHead& h, const unsigned char* salt, int iterations) {
  std::string out;
  putText(out, kMagic);
  putText(out, h.path);
  out += static_cast<char>(h.fileExisted ? 1 : 0);
  put64(out, static_cast<uint64_t>(h.size));
  put64(out, static_cast<uint64_t>(h.modifiedNs));
  put32(out, h.checksum);
  putText(out, h.passwordCheck);
  out.append(reinterpret_cast<const char*>(salt), kSealSaltSize);
  put32(out, static_cast<uint32_t>(iterations));
  return out;
}

// The tag of nothing under key, with the nonce no record uses (its count
// is 0), bound to the head's fields.
std::string keyCheck(const JournalHead& h, const unsigned char* salt, int iterations, const SealKey& key) {
  const unsigned char zero[kSealNonceSize] = {};
  std::string tag;
  // With no text to seal, what is appended is the tag alone. An empty result means that sealing
  // failed.
  if (!sealInPlace(key, zero, headIdentity(h, salt, iterations), tag, 0)) return {};
  return tag;
}

uint32_t countOf(const unsigned char* nonce) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = v << 8 | nonce[kRandomPart + static_cast<size_t>(k)];
  return v;
}

// The count goes on; a random part that has run through its counts is
// drawn anew rather than used twice.
void nextNonce(JournalSeal& seal) {
  uint32_t count = countOf(seal.nonce) + 1;
  if (count == 0) {
    sealRandomBytes(seal.nonce, kRandomPart);
    count = 1;
  }
  // Low byte first, as countOf reads it: 258 is stored as 2, 1, 0, 0.
  for (int k = 0; k < 4; ++k) seal.nonce[kRandomPart + static_cast<size_t>(k)] = static_cast<unsigned char>(count >> (8 * k));
}

}  // namespace

std::string journalSealing(const JournalHead& head, const unsigned char* salt, int iterations, const SealKey& key) {
  const std::string check = keyCheck(head, salt, iterations, key);
  // An empty sealing has the wrong size for journalSealParameters, so journalSeal gives nothing
  // for such a head and DocumentJournal::makeHead stops recording.
  if (check.empty()) return {};
  std::string out(reinterpret_cast<const char*>(salt), kSealSaltSize);
  put32(out, static_cast<uint32_t>(iterations));
  return out + check;
}

bool journalSealParameters(const JournalHead& head, unsigned char* salt, int& iterations) {
  if (head.sealing.size() != kSealingSize) return false;
  // The salt is copied before the iterations are checked, so the caller's salt may have changed
  // even when the result is false.
  std::memcpy(salt, head.sealing.data(), kSealSaltSize);
  Reader r(std::string_view(head.sealing).substr(kSealSaltSize, 4));
  const uint32_t n = r.u32();
  if (n < 1 || n > static_cast<uint32_t>(kSealMaxIterations)) return false;
  iterations = static_cast<int>(n);
  return true;
}

std::optional<JournalSeal> journalSeal(const JournalHead& head, const SealKey& key) {
  unsigned char salt[kSealSaltSize];
  int iterations = 0;
  if (!journalSealParameters(head, salt, iterations)) return std::nullopt;
  const std::string check = keyCheck(head, salt, iterations, key);
  // The check is made anew from the head's own fields, so a wrong key and a changed path, size or
  // checksum all end here.
  if (check.empty() || check != head.sealing.substr(kSealSaltSize + 4)) return std::nullopt;
  JournalSeal seal;
  seal.key = key;
  // Records are sealed with the head's check bound in, so they do not open behind a different
  // head.
  seal.bound = check;
  // Each seal draws its own random part, because a key may serve again: DocumentJournal keeps it
  // for the next journal, and a resumed one goes on under the same key.
  if (!sealRandomBytes(seal.nonce, kRandomPart)) return std::nullopt;
  return seal;
}

// The fields must stand in the order parseHead reads them, and headIdentity has to cover any field
// added. The sealing is left out when empty, which parseHead accepts as the end of the record.
std::string journalHeadRecord(const JournalHead& h) {
  std::string out(kFrame, '\0');
  out += kHeadTag;
  putText(out, kMagic);
  putText(out, h.path);
  out += static_cast<char>(h.fileExisted ? 1 : 0);
  put64(out, static_cast<uint64_t>(h.size));
  put64(out, static_cast<uint64_t>(h.modifiedNs));
  put32(out, h.checksum);
  putText(out, h.passwordCheck);
  if (!h.sealing.empty()) putText(out, h.sealing);
  frame(out, 0);
  return out;
}

void BatchRecordWriter::piece(int32_t first, int32_t removed) {
  if (!begun_) {
    begun_ = true;
    start_ = out_.size();
    out_.append(kFrame, '\0');
    out_ += kBatchTag;
  } else {
    // The piece before is closed with the line count set last, so the caller must give the new
    // count only after this call; DocumentJournal::changed does so at its end.
    closePiece();
  }
  // Offsets rather than pointers, since out_ may move as it grows. The 16 bytes are for first,
  // removed, line count and number of lines, filled in by closePiece.
  pieceAt_ = out_.size();
  out_.append(16, '\0');
  linesAt_ = out_.size();
  first_ = first;
  removed_ = removed;
  lines_ = 0;
  soft_.clear();
}

void BatchRecordWriter::restart(int32_t first, int32_t removed) {
  // Drops the open piece's lines but keeps its header room and the pieces before it.
  out_.resize(linesAt_);
  first_ = first;
  removed_ = removed;
  lines_ = 0;
  soft_.clear();
}

void BatchRecordWriter::line(std::string_view text, const LineSealer& seal, bool softEnd) {
  // Noted before the count goes up, so the index is from 0: a soft second line is stored as 1.
  if (softEnd) soft_.push_back(lines_);
  ++lines_;
  putLine(out_, text, seal);
}

void BatchRecordWriter::closePiece() {
  set32(out_, pieceAt_, static_cast<uint32_t>(first_));
  set32(out_, pieceAt_ + 4, static_cast<uint32_t>(removed_));
  set32(out_, pieceAt_ + 8, static_cast<uint32_t>(lineCount_));
  set32(out_, pieceAt_ + 12, static_cast<uint32_t>(lines_));
  put32(out_, static_cast<uint32_t>(soft_.size()));
  for (int32_t k : soft_) put32(out_, static_cast<uint32_t>(k));
}

void BatchRecordWriter::finish() {
  if (!begun_) return;
  closePiece();
  frame(out_, start_);
  begun_ = false;
}

// The number of lines is written here and not corrected later, so line() must be called exactly
// that many times before finish().
EditRecordWriter::EditRecordWriter(std::string& out, int32_t first, int32_t removed, int32_t lineCount,
                                   int32_t lines, JournalSeal* seal)
    : out_(out), start_(out.size()), seal_(seal) {
  out_.append(kFrame, '\0');
  if (seal_) {
    nextNonce(*seal_);
    out_ += kSealedTag;
    out_.append(reinterpret_cast<const char*>(seal_->nonce), kSealNonceSize);
    // Tag and nonce stay readable in front; sealing begins at inner_, because the reader needs the
    // nonce to open the rest.
    inner_ = out_.size();
  }
  out_ += kEditTag;
  put32(out_, static_cast<uint32_t>(first));
  put32(out_, static_cast<uint32_t>(removed));
  put32(out_, static_cast<uint32_t>(lineCount));
  put32(out_, static_cast<uint32_t>(lines));
}

void EditRecordWriter::line(std::string_view text, const LineSealer& seal, bool softEnd) {
  if (softEnd) soft_.push_back(lines_);
  ++lines_;
  putLine(out_, text, seal);
}

// Soft line ends follow the lines, only where there are any: a record
// without them reads as before.
bool EditRecordWriter::finish() {
  if (!soft_.empty()) {
    put32(out_, static_cast<uint32_t>(soft_.size()));
    for (int32_t k : soft_) put32(out_, static_cast<uint32_t>(k));
  }
  if (seal_ && !sealInPlace(seal_->key, seal_->nonce, seal_->bound, out_, inner_)) {
    // The half-made record is removed with its frame, so out is again what it was before the
    // constructor.
    out_.resize(start_);
    return false;
  }
  // Framed after sealing, so length and sum describe the sealed bytes and a torn record shows
  // without the key.
  frame(out_, start_);
  return true;
}

bool sealJournalRecords(std::string_view records, JournalSeal& seal, std::string& out) {
  const size_t before = out.size();
  while (records.size() >= kFrame) {
    Reader fr(records.substr(0, kFrame));
    const size_t length = fr.u32();
    // The records must be whole frames as the writers here make them; the length is used as it
    // stands. The old frame is dropped and the payload, with its own tag, goes inside the sealed
    // one.
    const std::string_view payload = records.substr(kFrame, length);
    const size_t start = out.size();
    out.append(kFrame, '\0');
    nextNonce(seal);
    out += kSealedTag;
    out.append(reinterpret_cast<const char*>(seal.nonce), kSealNonceSize);
    const size_t inner = out.size();
    out.append(payload);
    if (!sealInPlace(seal.key, seal.nonce, seal.bound, out, inner)) {
      // Takes back the records sealed earlier in this call too, so out gains either all of them or
      // none.
      out.resize(before);
      return false;
    }
    frame(out, start);
    records.remove_prefix(kFrame + length);
  }
  return true;
}

JournalContents readJournalRecords(std::string_view bytes, const LineOpener& open, const SealKey* key) {
  JournalContents c;
  std::optional<JournalSeal> seal;
  unsigned char last[kSealNonceSize] = {};
  size_t at = 0;
  while (bytes.size() - at >= kFrame) {
    Reader fr(bytes.substr(at, kFrame));
    const uint32_t length = fr.u32();
    const uint32_t sum = fr.u32();
    if (length > bytes.size() - at - kFrame) break;  // torn: the rest never came
    // Set until the record has passed every test below, so a break leaves it set; a torn end
    // breaks off before this and counts as damaged but not refused.
    c.refused = true;
    const std::string_view payload = bytes.substr(at + kFrame, length);
    if (crc32(payload) != sum) break;
    if (!c.head) {
      c.head = parseHead(payload);
      if (!c.head) break;
      if (!c.head->sealing.empty()) {
        // The head stays in the result, so a caller without a key can still take the salt and
        // iterations from it.
        if (!key) break;
        seal = journalSeal(*c.head, *key);
        if (!seal) break;  // the key of another password
      }
    } else if (seal) {
      // Sealed, and in the order they were written: the count goes on, or
      // a later run begins with its own random part.
      if (payload.size() < 1 + kSealNonceSize || payload[0] != kSealedTag) break;
      const auto* nonce = reinterpret_cast<const unsigned char*>(payload.data() + 1);
      const uint32_t count = countOf(nonce);
      const bool sameRun = std::memcmp(nonce, last, kRandomPart) == 0;
      // Counts 1, 2, 3 pass, and so does a new random part with 1; a 3 right after a 1 or a
      // repeated 2 in one run does not, since edits made without the one between would hit the
      // wrong lines. The first record needs count 1 either way, as last begins as zeros.
      if (!(sameRun ? count == countOf(last) + 1 : count == 1)) break;
      const std::optional<std::string> inner = openWithKey(seal->key, nonce, seal->bound, payload.substr(1 + kSealNonceSize));
      if (!inner || !parseChanges(*inner, open, c.edits)) break;
      std::memcpy(last, nonce, kSealNonceSize);
    } else if (!parseChanges(payload, open, c.edits)) {
      break;
    }
    c.refused = false;
    at += kFrame + length;
    // Moves on only behind an accepted record, so it marks the end of the part that can be kept.
    c.wholeBytes = at;
  }
  c.damaged = c.wholeBytes != bytes.size();
  c.refused = c.refused && c.damaged;
  if (!c.head) c.edits.clear();
  return c;
}

}  // namespace orv
