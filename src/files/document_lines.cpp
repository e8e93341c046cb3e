#include "files/document_lines.h"

#include <array>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/char_set.h"
#include "files/document_format.h"
#include "platform/machine/cp437.h"

namespace orv {

namespace {

#if defined(__SSE2__)
// Bit k set where p[k] is c, for the 64 bytes from p.
uint64_t maskOf(const char* p, char c) {
  const __m128i want = _mm_set1_epi8(c);
  uint64_t m = 0;
  for (int k = 0; k < 4; ++k) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * k));
    m |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, want)))) << (16 * k);
  }
  return m;
}

#endif

// Finds one byte again and again in a piece: a 64-byte block is compared at
// once and its matches taken one by one, which for lines of a few dozen
// characters is several times faster than a memchr call per line.
class ByteFinder {
 public:
  ByteFinder(const char* end, char c) : end_(end), c_(c), block_(end) {}
  // The first c at or after from, nullptr for none before the end.
  const char* next(const char* from) {
#if defined(__SSE2__)
    for (;;) {
      if (from >= end_) return nullptr;
      // No block yet: block_ is the end, past every from.
      if (static_cast<size_t>(from - block_) < 64) {
        const uint64_t m = mask_ & (~uint64_t{0} << (from - block_));
        if (m != 0) return block_ + std::countr_zero(m);
        from = block_ + 64;
        continue;
      }
      if (end_ - from < 64) break;
      block_ = from;
      mask_ = maskOf(from, c_);
    }
#endif
    return static_cast<const char*>(std::memchr(from, c_, static_cast<size_t>(end_ - from)));
  }

 private:
  const char* const end_;
  const char c_;
  const char* block_;  // where the 64 bytes of mask_ begin
  uint64_t mask_ = 0;
};

}  // namespace

// A line ends at CR, and an LF right after the CR belongs to that end; an LF
// on its own is an ordinary character. Ctrl-Z (26) ends a plain file, but
// not a protected one: there the cipher turns a § with a shift of exactly 5
// into 26, so once one of the first two lines is the password line code 26
// is an ordinary character. CR cannot come out of the cipher for anything
// the editor keeps in a line (text of codes 32..255 enciphers to 33..255 or
// 21, and § to 24..255; typing refuses the control characters that could
// become CR), so a protected file still ends its lines at CR. Files written
// before keep reading the same way, except that a protected one no longer
// stops early at such a §.
void DocumentLineSplitter::lookAtFirstLines(std::string_view line) {
  const std::string text(line.substr(0, 9));
  if (linesSeen_ == 0) {
    firstWasMarker_ = isMarkerLine(text);
    protected_ = isPasswordLine(text);
  } else if (firstWasMarker_ && isPasswordLine(text)) {
    protected_ = true;
  }
  ++linesSeen_;
}

// Adds to the line begun; false when that would make it longer than the
// limit: the line then goes out cut at the limit, and reading ends.
bool DocumentLineSplitter::gather(const char* p, size_t n) {
  if (pending_.size() <= lineLimit_ && n <= lineLimit_ - pending_.size()) {
    pending_.append(p, n);
    return true;
  }
  if (pending_.size() > lineLimit_) pending_.resize(lineLimit_);
  pending_.append(p, lineLimit_ - pending_.size());
  cut_ = true;
  emit(pending_);
  pending_.clear();
  lineStart_ += lineLimit_;
  ended_ = true;
  return false;
}

// The rest of a piece, inside a line that goes on in the next one: a part
// when the part sink takes it, else gathered. A CR at its end may belong to
// the line end that follows; it waits for the next piece.
bool DocumentLineSplitter::goOn(const char* p, size_t n) {
  if (!parts_) return gather(p, n);
  std::string_view part(p, n);
  if (!pending_.empty()) {
    pending_.append(p, n);
    part = pending_;
  }
  const bool heldCr = lineEnd_ == '\n' && !part.empty() && part.back() == '\r';
  if (heldCr) part.remove_suffix(1);
  if (part.empty()) {
    if (pending_.empty()) pending_.assign(p, n);
    return true;
  }
  switch (parts_(part, !inParts_)) {
    case Part::taken:
      if (!inParts_ && linesSeen_ < 2) lookAtFirstLines(part);
      inParts_ = true;
      pending_.assign(heldCr ? "\r" : "");
      return true;
    case Part::declined:
      if (pending_.empty()) return gather(p, n);
      // Already gathered above; the limit still holds.
      if (pending_.size() > lineLimit_) return gather(nullptr, 0);
      return true;
    case Part::stop:
      ended_ = true;
      return false;
  }
  return true;
}

bool DocumentLineSplitter::feed(const char* data, size_t size) {
  if (ended_) return false;
  const char* p = data;
  const char* const end = data + size;
  const uint64_t base = fed_;
  fed_ += size;
  const auto offset = [&](const char* q) { return base + static_cast<uint64_t>(q - data); };
  if (afterCr_ && p < end) {
    afterCr_ = false;
    if (*p == '\n') lineStart_ = offset(++p);
    else splitByCrAlone_ = true;
  }
  // The end code is looked for once for the whole piece rather than line by
  // line; the first two lines may still make it an ordinary character.
  const char* z = nullptr;
  bool zSought = false;
  ByteFinder ends(end, lineEnd_);
  while (p < end) {
    const char* cr = ends.next(p);
    const char* stop = cr ? cr : end;
    if (!protected_ && lineEnd_ == '\r') {
      if (!zSought || (z && z < p)) {
        z = static_cast<const char*>(std::memchr(p, '\x1A', static_cast<size_t>(end - p)));
        zSought = true;
      }
      if (z && z < stop) {
        if (!gather(p, static_cast<size_t>(z - p))) return false;
        endCodeAt_ = offset(z);
        splitByCrAlone_ = true;
        // The text before the end code still counts as a last line.
        finish();
        ended_ = true;
        return false;
      }
    }
    if (!cr) {
      if (!goOn(p, static_cast<size_t>(end - p))) return false;
      break;
    }
    if (pending_.empty()) {
      std::string_view line(p, static_cast<size_t>(cr - p));
      if (lineEnd_ == '\n' && !line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.size() > lineLimit_) return gather(line.data(), line.size());
      if (!emit(line)) return false;
    } else {
      if (!gather(p, static_cast<size_t>(cr - p))) return false;
      if (lineEnd_ == '\n' && pending_.back() == '\r') pending_.pop_back();
      const bool go = emit(pending_);
      pending_.clear();
      if (!go) return false;
    }
    p = cr + 1;
    if (lineEnd_ == '\r') {
      if (p == end) {
        afterCr_ = true;
      } else if (*p == '\n') {
        ++p;
      } else {
        splitByCrAlone_ = true;
      }
    }
    lineStart_ = offset(p);
  }
  return true;
}

void DocumentLineSplitter::finish() {
  // A CR as the very last byte has no LF after it.
  if (afterCr_) splitByCrAlone_ = true;
  afterCr_ = false;
  if (ended_) return;
  if (pending_.size() > lineLimit_) {
    pending_.resize(lineLimit_);
    cut_ = true;
  }
  if (!pending_.empty() || inParts_) {
    unended_ = true;
    emit(pending_);
  }
  if (cut_) lineStart_ += lineLimit_;
  pending_.clear();
  ended_ = true;
}

namespace {

// The characters a UTF-8 file may hold to be edited as CP437: those with a
// CP437 code of their own that reads back as the same character. ASCII
// stays bytes either way, so only codes from 128 count, and § and ¶, which
// German text uses and the editor keeps as 21 and 20.
std::optional<uint8_t> editableCode(char32_t ch) {
  const std::optional<uint8_t> c = unicodeToCp437(ch);
  if (!c || cp437ToUnicode(*c) != ch) return std::nullopt;
  if (*c >= 128 || *c == 20 || *c == 21) return c;
  return std::nullopt;
}

bool encodedAsUtf8(uint8_t c) { return c >= 128 || c == 20 || c == 21; }

// The same for every character of two UTF-8 bytes, looked up once: a scan
// asks it of each umlaut of a big file.
bool editableSmall(char32_t ch) {
  static const std::array<bool, 0x800> table = [] {
    std::array<bool, 0x800> t{};
    for (char32_t c = 0; c < 0x800; ++c) t[c] = editableCode(c).has_value();
    return t;
  }();
  return table[ch];
}

}  // namespace

namespace {

constexpr uint64_t kOnes = 0x0101010101010101u, kHigh = 0x8080808080808080u;

// The top bit of each byte of w that is above 127 or a raw § or ¶ code (20,
// 21). A byte above a marked one may be marked wrongly, but the lowest
// mark is always right: the first such byte of the eight.
uint64_t specialMarks(uint64_t w) {
  const uint64_t x = (w & ~(kOnes)) ^ (kOnes * 0x14);  // 20 and 21 both become 0
  return (w & kHigh) | ((x - kOnes) & ~x & kHigh);
}

// True when some byte of the piece is one to encode: only then need the
// bytes be looked at one by one. Eight at a time, without branches, so that
// plain text goes by at memory speed.
bool hasSpecialBytes(const char* data, size_t size) {
  uint64_t found = 0;
  size_t i = 0;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    found |= specialMarks(w);
  }
  for (; i < size; ++i)
    if (encodedAsUtf8(static_cast<uint8_t>(data[i]))) return true;
  return found != 0;
}

// The first byte from from on that picked takes: marks gives the top bit
// of each byte of eight that it may take (exact for the lowest), so that
// plain text goes by a word at a time. size when there is none.
template <typename Marks, typename Picked>
size_t firstPicked(const char* data, size_t from, size_t size, Marks marks, Picked picked) {
  size_t i = from;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    if (const uint64_t m = marks(w)) return i + static_cast<size_t>(__builtin_ctzll(m)) / 8;
  }
  for (; i < size; ++i)
    if (picked(static_cast<uint8_t>(data[i]))) return i;
  return size;
}

// The position of the first byte to encode from from on; size when there is none.
size_t nextSpecialByte(const char* data, size_t from, size_t size) {
  return firstPicked(data, from, size, specialMarks, [](uint8_t b) { return encodedAsUtf8(b); });
}

}  // namespace

namespace {

// The top bit of each byte of w that may need a code of its own: above
// 126, or below 32. Exact for the lowest such byte of the eight.
uint64_t decodeMarks(uint64_t w) {
  return (w & kHigh) | ((w - kOnes * 0x20) & ~w & kHigh) | (((w & ~kHigh) + kOnes) & kHigh);
}

// The first byte from from on that may need a code; size for none.
size_t nextToDecode(const char* data, size_t from, size_t size) {
  return firstPicked(data, from, size, decodeMarks, [](uint8_t b) { return !CharSet::fixedCode(b); });
}

// The first byte from from on that is no printable ASCII; size for none.
size_t nextNonText(const char* data, size_t from, size_t size) {
  size_t i = from;
  for (; i + 8 <= size; i += 8) {
    uint64_t w;
    std::memcpy(&w, data + i, 8);
    if (const uint64_t m = decodeMarks(w)) return i + static_cast<size_t>(__builtin_ctzll(m)) / 8;
  }
  for (; i < size; ++i)
    if (static_cast<uint8_t>(data[i]) < 0x20 || static_cast<uint8_t>(data[i]) >= 0x7F) return i;
  return size;
}

// A byte below 128 that a UTF-8 document keeps only under a code of its
// page: a control code other than the white space, line and end codes.
bool needsCode(uint8_t b) {
  return (b < 0x20 || b == 0x7F) && b != 0 && !(b >= 0x09 && b <= 0x0D) && b != 0x1A && b != 0x1B;
}

bool hasControlCodes(const char* data, size_t size) {
  for (size_t i = 0; i < size; ++i)
    if (needsCode(static_cast<uint8_t>(data[i]))) return true;
  return false;
}

}  // namespace

void HostTextScan::feed(const char* data, size_t size) {
  if (size == 0) return;
#if defined(__SSE2__)
  // Blocks of plain text: only their line ends to count, 64 bytes at once,
  // up to the first block that holds another byte; the rest goes the ways
  // below. Each byte lane counts its LFs, and those without a CR in front,
  // for up to 63 blocks before the counts are added up.
  if (pending_ == 0 && size >= 64) {
    const __m128i cr = _mm_set1_epi8('\r'), lf = _mm_set1_epi8('\n');
    const __m128i space = _mm_set1_epi8(0x20), tab = _mm_set1_epi8(9), four = _mm_set1_epi8(4);
    const __m128i del = _mm_set1_epi8(0x7F);
    const __m128i zero = _mm_setzero_si128();
    __m128i lfs = zero, alone = zero;
    auto addUp = [&] {
      const __m128i a = _mm_sad_epu8(lfs, zero), b = _mm_sad_epu8(alone, zero);
      const uint64_t all = static_cast<uint64_t>(_mm_cvtsi128_si64(a)) +
                           static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(a, a)));
      const uint64_t lone = static_cast<uint64_t>(_mm_cvtsi128_si64(b)) +
                            static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(b, b)));
      lfAlone_ += lone;
      lfAfterCr_ += all - lone;
      lfs = alone = zero;
    };
    size_t i = 0;
    int rounds = 0;
    for (; i + 64 <= size; i += 64) {
      __m128i v[4];
      __m128i other = zero;
      for (int k = 0; k < 4; ++k) {
        v[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k));
        // Above 126, or a control code other than TAB..CR (signed, bytes
        // from 128 are below 32 too).
        const __m128i low = _mm_cmplt_epi8(v[k], space);
        const __m128i d = _mm_sub_epi8(v[k], tab);
        const __m128i white = _mm_cmpeq_epi8(_mm_min_epu8(d, four), d);
        other = _mm_or_si128(other, _mm_or_si128(_mm_andnot_si128(white, low), _mm_cmpeq_epi8(v[k], del)));
      }
      if (_mm_movemask_epi8(other) != 0) break;
      for (int k = 0; k < 4; ++k) {
        // The byte before each: from the piece, or for its first byte what
        // the piece before ended with.
        const __m128i before =
            i + 16 * k == 0
                ? _mm_or_si128(_mm_slli_si128(v[0], 1), _mm_cvtsi32_si128(lastWasCr_ ? '\r' : 0))
                : _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i + 16 * k - 1));
        const __m128i isLf = _mm_cmpeq_epi8(v[k], lf);
        lfs = _mm_sub_epi8(lfs, isLf);
        alone = _mm_sub_epi8(alone, _mm_andnot_si128(_mm_cmpeq_epi8(before, cr), isLf));
      }
      if (++rounds == 63) {
        addUp();
        rounds = 0;
      }
    }
    addUp();
    if (i > 0) {
      lastWasCr_ = data[i - 1] == '\r';
      offset_ += i;
      data += i;
      size -= i;
      if (size == 0) return;
    }
  }
#endif
  if (pending_ == 0 && !hasSpecialBytes(data, size) && !hasControlCodes(data, size)) {
    // Only the line ends to count.
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', static_cast<size_t>(data + size - p))));
         ++p) {
      const bool afterCr = p > data ? p[-1] == '\r' : lastWasCr_;
      if (afterCr) ++lfAfterCr_;
      else ++lfAlone_;
    }
    lastWasCr_ = data[size - 1] == '\r';
    offset_ += size;
    return;
  }
  for (size_t i = 0; i < size; ++i) {
    // Between characters a run of plain ASCII text is passed at once: it
    // holds no line end and nothing to decode.
    if (pending_ == 0) {
      const size_t next = nextNonText(data, i, size);
      if (next != i) {
        lastWasCr_ = false;
        i = next;
        if (i == size) break;
      }
    }
    const auto b = static_cast<uint8_t>(data[i]);
    if (b == '\n') {
      if (lastWasCr_) ++lfAfterCr_;
      else ++lfAlone_;
    }
    lastWasCr_ = b == '\r';
    if (pending_ > 0) {
      if ((b & 0xC0) == 0x80) {
        codePoint_ = (codePoint_ << 6) | (b & 0x3Fu);
        if (--pending_ == 0) endSequence();
        continue;
      }
      invalidByte();
      pending_ = 0;
    }
    if (b < 0x80) {
      // A raw § or ¶ code would be written back as its UTF-8 form.
      if (b == 20 || b == 21) foreign_ = true;
      if (needsCode(b)) controls_ = true;
      continue;
    }
    nonAscii_ = true;
    const int len = utf8SequenceLength(b);
    if (len < 2) {
      invalidByte();
      continue;
    }
    pending_ = len - 1;
    sequenceLength_ = len;
    sequenceAtStart_ = offset_ + i == 0;
    codePoint_ = b & (0x7Fu >> len);
  }
  offset_ += size;
}

void HostTextScan::endSequence() {
  static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  const char32_t ch = codePoint_;
  if (ch < kMin[sequenceLength_] || (ch >= 0xD800 && ch <= 0xDFFF) || ch > 0x10FFFF) {
    invalidByte();
    return;
  }
  if (ch == 0xFEFF && sequenceAtStart_) {
    bom_ = true;
    return;
  }
  ++sequences_;
  if (!foreign_ && !(ch < 0x800 ? editableSmall(ch) : editableCode(ch).has_value())) foreign_ = true;
}

TextEncoding HostTextScan::encoding() const {
  return pending_ > 0 ? TextEncoding::Cp437 : encodingSoFar();
}

TextEncoding HostTextScan::encodingSoFar() const {
  if (!nonAscii_ || invalid_) return TextEncoding::Cp437;
  return foreign_ ? TextEncoding::Utf8Foreign : TextEncoding::Utf8;
}

std::string utf8LineToCp437(std::string_view line, int64_t* replaced) {
  const std::string text(line);
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (b < 0x80) {
      out += static_cast<char>(b);
      ++pos;
      continue;
    }
    const std::optional<char32_t> ch = decodeUtf8(text, pos);
    const std::optional<uint8_t> c = ch ? editableCode(*ch) : std::nullopt;
    if (c) {
      out += static_cast<char>(*c);
    } else if (replaced) {
      ++*replaced;
      out += '?';
    } else {
      out += static_cast<char>(b);
    }
  }
  return out;
}

namespace {

// The UTF-8 form of every CP437 code, made once: a save converts each
// character of a big text.
struct Utf8Forms {
  char bytes[256][4];
  uint8_t size[256];
  Utf8Forms() {
    for (int c = 0; c < 256; ++c) {
      const std::string form = encodeUtf8(cp437ToUnicode(static_cast<uint8_t>(c)));
      size[c] = static_cast<uint8_t>(form.size());
      std::memcpy(bytes[c], form.data(), form.size());
    }
  }
};

const Utf8Forms& utf8Forms() {
  static const Utf8Forms forms;
  return forms;
}

bool hasHighBytes(std::string_view text) {
  uint64_t found = 0;
  size_t i = 0;
  for (; i + 8 <= text.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, text.data() + i, 8);
    found |= w & kHigh;
  }
  for (; i < text.size(); ++i) found |= static_cast<uint8_t>(text[i]) & 0x80u;
  return found != 0;
}

}  // namespace

void appendCp437AsUtf8(std::string& out, std::string_view line) {
  const Utf8Forms& forms = utf8Forms();
  size_t plain = 0;  // start of the bytes not yet appended
  for (size_t i = nextSpecialByte(line.data(), 0, line.size()); i < line.size();
       i = nextSpecialByte(line.data(), plain, line.size())) {
    const auto c = static_cast<uint8_t>(line[i]);
    out.append(line.data() + plain, i - plain);
    out.append(forms.bytes[c], forms.size[c]);
    plain = i + 1;
  }
  out.append(line.data() + plain, line.size() - plain);
}

std::string cp437LineToUtf8(std::string_view line) {
  std::string out;
  out.reserve(line.size() + line.size() / 8);
  appendCp437AsUtf8(out, line);
  return out;
}

void appendMendedUtf8(std::string& out, std::string_view line) {
  if (!hasHighBytes(line)) {
    out += line;
    return;
  }
  const Utf8Forms& forms = utf8Forms();
  const std::string text(line);
  size_t plain = 0;
  for (size_t pos = 0; pos < text.size();) {
    const auto b = static_cast<uint8_t>(text[pos]);
    if (b < 0x80) {
      ++pos;
      continue;
    }
    const size_t start = pos;
    if (decodeUtf8(text, pos) && pos - start > 1) continue;  // a sequence of the file's own
    out.append(text, plain, start - plain);
    out.append(forms.bytes[b], forms.size[b]);
    pos = start + 1;
    plain = pos;
  }
  out.append(text, plain, text.size() - plain);
}

std::string mendedUtf8Line(std::string_view line) {
  std::string out;
  out.reserve(line.size());
  appendMendedUtf8(out, line);
  return out;
}

namespace {

bool continuation(uint8_t b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool Utf8LineDecoder::taken(std::optional<uint8_t> code) {
  if (code) {
    out_.push_back(static_cast<char>(*code));
    if (cs_.isPlaceholder(*code)) placeholders_ = true;
    return true;
  }
  if (!lenient_) return false;
  out_.push_back('?');
  ++replaced_;
  return true;
}

bool Utf8LineDecoder::put(char32_t ch) {
  if (ch < 0x800) {
    if (const uint8_t c = small_[ch]) {
      out_.push_back(static_cast<char>(c));
      return true;
    }
    const std::optional<uint8_t> c = cs_.codeFor(ch);
    if (c) small_[ch] = *c;
    return taken(c);
  }
  Slot& slot = large_[(ch ^ (ch >> 8)) & 0xFF];
  if (slot.ch == ch) {
    out_.push_back(static_cast<char>(slot.code));
    return true;
  }
  const std::optional<uint8_t> c = cs_.codeFor(ch);
  if (c) slot = {ch, *c};
  return taken(c);
}

bool Utf8LineDecoder::putKept(uint8_t byte) {
  if (const uint8_t c = kept_[byte]) {
    out_.push_back(static_cast<char>(c));
    return true;
  }
  const char b = static_cast<char>(byte);
  const std::optional<uint8_t> c = cs_.codeForKept(std::string_view(&b, 1));
  if (c) kept_[byte] = *c;
  return taken(c);
}

std::optional<std::string_view> Utf8LineDecoder::decode(std::string_view line) {
  const char* const p = line.data();
  const size_t n = line.size();
  size_t i = nextToDecode(p, 0, n);
  if (i == n) return line;
  out_.clear();
  size_t plain = 0;  // start of the bytes not yet taken over
  while (i < n) {
    out_.append(p + plain, i - plain);
    const auto b = static_cast<uint8_t>(p[i]);
    const auto at = [&](size_t k) { return static_cast<uint8_t>(p[i + k]); };
    bool ok;
    if (b < 0x80) {
      ok = CharSet::fixedCode(b) ? (out_.push_back(static_cast<char>(b)), true) : put(b);
      i += 1;
    } else if (b >= 0xC2 && b <= 0xDF && i + 1 < n && continuation(at(1))) {
      ok = put((char32_t{b & 0x1Fu} << 6) | (at(1) & 0x3Fu));
      i += 2;
    } else if (b >= 0xE0 && b <= 0xEF && i + 2 < n && continuation(at(1)) && continuation(at(2)) &&
               (b != 0xE0 || at(1) >= 0xA0) && (b != 0xED || at(1) < 0xA0)) {
      ok = put((char32_t{b & 0x0Fu} << 12) | (char32_t{at(1) & 0x3Fu} << 6) | (at(2) & 0x3Fu));
      i += 3;
    } else if (b >= 0xF0 && b <= 0xF4 && i + 3 < n && continuation(at(1)) && continuation(at(2)) &&
               continuation(at(3)) && (b != 0xF0 || at(1) >= 0x90) && (b != 0xF4 || at(1) < 0x90)) {
      ok = put((char32_t{b & 0x07u} << 18) | (char32_t{at(1) & 0x3Fu} << 12) | (char32_t{at(2) & 0x3Fu} << 6) |
               (at(3) & 0x3Fu));
      i += 4;
    } else {
      ok = putKept(b);
      i += 1;
    }
    if (!ok) return std::nullopt;
    plain = i;
    i = nextToDecode(p, i, n);
  }
  out_.append(p + plain, n - plain);
  return std::string_view(out_);
}

std::optional<std::string_view> Utf8LineDecoder::decodeCp437(std::string_view line) {
  const char* const p = line.data();
  const size_t n = line.size();
  size_t i = nextToDecode(p, 0, n);
  if (i == n) return line;
  out_.clear();
  size_t plain = 0;
  while (i < n) {
    out_.append(p + plain, i - plain);
    const auto b = static_cast<uint8_t>(p[i]);
    // § and ¶ are characters in a CP437 text, the other codes below 32
    // control codes.
    const bool character = b >= 0x80 || b == 0x14 || b == 0x15;
    if (!(CharSet::fixedCode(b) ? (out_.push_back(static_cast<char>(b)), true) : put(character ? cp437ToUnicode(b) : b)))
      return std::nullopt;
    plain = ++i;
    i = nextToDecode(p, i, n);
  }
  out_.append(p + plain, n - plain);
  return std::string_view(out_);
}

CodeBytes::CodeBytes(const CharSet& charset) {
  for (int c = 0; c < 256; ++c) {
    const auto code = static_cast<uint8_t>(c);
    charset.appendBytes(bytes_[code], code);
    same_[code] = bytes_[code].size() == 1 && static_cast<uint8_t>(bytes_[code][0]) == code;
  }
}

void CodeBytes::append(std::string& out, std::string_view codes) const {
  const char* const p = codes.data();
  const size_t n = codes.size();
  size_t plain = 0;  // start of the codes not yet written
  for (size_t i = nextToDecode(p, 0, n); i < n; i = nextToDecode(p, i + 1, n)) {
    const auto c = static_cast<uint8_t>(p[i]);
    if (same_[c]) continue;
    out.append(p + plain, i - plain);
    out.append(bytes_[c]);
    plain = i + 1;
  }
  out.append(p + plain, n - plain);
}

std::vector<std::string> splitDocumentLines(const std::string& bytes) {
  std::vector<std::string> lines;
  DocumentLineSplitter split([&](std::string_view line) {
    lines.emplace_back(line);
    return true;
  });
  HostTextScan scan;
  scan.feed(bytes.data(), bytes.size());
  split.useLineEnd(scan.lineEnd());
  split.feed(bytes.data(), bytes.size());
  split.finish();
  return lines;
}

}  // namespace orv
