#include "files/document_format.h"

#include <algorithm>
#include <climits>

#include "core/string_helpers.h"
#include "platform/disk/dir_listing.h"
#include "platform/disk/dos_path.h"
#include "platform/machine/password_hash.h"

namespace orv {

namespace {

// Password check value: PBKDF2-HMAC-SHA256 over the password with this fixed
// salt. The iteration count makes one check cost about 50 ms, which slows
// guessing down without being noticed at a load. Changing any of these makes
// existing protected files unreadable.
constexpr const char* kCheckSalt = "ORVELL-EDT/REM @@pw:/1";
constexpr int kCheckIterations = 170000;
constexpr int kCheckLength = 12;
constexpr int kCheckLow = 33;                   // check characters run 33..254
constexpr int kCheckRange = 254 - kCheckLow + 1;

// expandPassword: character i (1-based) of a password of length L becomes
// c + kOwnStep * i + L + kOwnAddend; the positions past L repeat the
// character j - L of the result raised by kFillStep * j + kFillAddend.
// One subtraction of kWrap brings anything above 254 back; with these values
// every result lies in 33..254: before the wrap an own character is at most
// 255 + 84 + 12 + 29 = 380 and a filled one 254 + 132 + 17 = 403, and
// 255 - 222 = 33.
constexpr int kOwnStep = 7;
constexpr int kOwnAddend = 29;
constexpr int kFillStep = 11;
constexpr int kFillAddend = 17;
constexpr int kWrap = 222;
// The key is the sum of the expanded characters reduced to 1..kKeyModulus.
constexpr int kKeyModulus = 73;

constexpr int kExpandedLength = 12;

int wrapped(int c) { return c > 254 ? c - kWrap : c; }

std::string expandPassword(const std::string& password) {
  const std::string p = password.substr(0, kExpandedLength);
  const int L = static_cast<int>(p.size());
  std::string r;
  for (int i = 1; i <= L; ++i) {
    const int c = static_cast<unsigned char>(p[static_cast<size_t>(i - 1)]);
    r += static_cast<char>(wrapped(c + kOwnStep * i + L + kOwnAddend));
  }
  if (L == 0) return r;
  for (int j = L + 1; j <= kExpandedLength; ++j) {
    const int c = static_cast<unsigned char>(r[static_cast<size_t>(j - L - 1)]);
    r += static_cast<char>(wrapped(c + kFillStep * j + kFillAddend));
  }
  return r;
}

// The number at the start of text: blanks skipped, an optional sign, then
// digits; anything else ends it. Nothing readable gives 0. Values are kept
// within 16 bits as the layout fields are.
int leadingNumber(const std::string& line, size_t from) {
  size_t i = from;
  while (i < line.size() && line[i] == ' ') ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '-' || line[i] == '+')) negative = line[i++] == '-';
  long v = 0;
  while (i < line.size() && line[i] >= '0' && line[i] <= '9') {
    v = std::min<long>(v * 10 + (line[i] - '0'), 100000);
    ++i;
  }
  if (negative) v = -v;
  return static_cast<int>(std::clamp<long>(v, SHRT_MIN, SHRT_MAX));
}

}  // namespace

bool isMarkerLine(const std::string& line) { return line.compare(0, 6, "REM @@") == 0; }
std::optional<LayoutMargins> layoutLineMargins(std::string_view line) {
  constexpr std::string_view kStart = "REM @@@,";
  if (line.substr(0, kStart.size()) != kStart) return std::nullopt;
  int values[2] = {0, 0};
  size_t pos = kStart.size();
  for (int& value : values) {
    if (pos > line.size()) return std::nullopt;  // the field is missing
    const size_t comma = std::min(line.find(',', pos), line.size());
    const std::string_view field = line.substr(pos, comma - pos);
    // Blanks around it, a minus and digits: what a layout line was ever
    // written with; anything else in a margin field makes no layout.
    const size_t first = field.find_first_not_of(' ');
    const size_t last = field.find_last_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    const std::string_view number = field.substr(first, last - first + 1);
    const size_t digits = number[0] == '-' ? 1 : 0;
    if (number.size() == digits || number.find_first_not_of("0123456789", digits) != std::string_view::npos)
      return std::nullopt;
    value = leadingNumber(std::string(number), 0);
    pos = comma + 1;
  }
  LayoutMargins m;
  m.left = std::clamp(values[0], 0, 58);
  m.right = std::min(values[1], 78);
  if (m.right - m.left < 20) return std::nullopt;
  return m;
}

bool isLayoutLine(std::string_view line) { return layoutLineMargins(line).has_value(); }

bool isFirstLineMarker(std::string_view line) {
  if (line.substr(0, 6) != "REM @@") return false;
  return line.substr(0, 7) != "REM @@@" || isLayoutLine(line);
}
bool isPasswordLine(const std::string& line) { return line.compare(0, 9, "REM @@pw:") == 0; }

void parseLayoutLine(const std::string& line, DocumentLayout& layout) {
  layout.saveLayout = true;
  layout.rulerLine = std::string(80, '~');
  int* const numbers[5] = {&layout.leftMargin, &layout.rightMargin, &layout.topMargin,
                           &layout.linesPerPage, &layout.paperType};
  size_t pos = 0;  // where the search for the next comma starts
  for (int* field : numbers) {
    const size_t comma = line.find(',', pos);
    if (comma == std::string::npos) {
      *field = 0;
      pos = line.size();
      continue;
    }
    *field = leadingNumber(line, comma + 1);
    pos = comma + 1;
  }
  const size_t portComma = line.find(',', pos);
  if (portComma == std::string::npos) return;
  if (portComma + 1 < line.size()) {
    if (layout.printerPort.size() < 4) layout.printerPort.resize(4, ' ');
    layout.printerPort[3] = line[portComma + 1];
  }
  pos = portComma + 1;
  for (size_t t = 1;; ++t) {
    const size_t comma = line.find(',', pos);
    if (comma == std::string::npos) break;
    pos = comma + 1;
    if (t >= layout.tabStops.size()) continue;  // room for 15 stops
    const int stop = leadingNumber(line, comma + 1) + 1;
    layout.tabStops[t] = stop;
    if (stop >= 1 && stop <= 80) layout.rulerLine[static_cast<size_t>(stop - 1)] = '\x12';
  }
}

std::string formatLayoutLine(const DocumentLayout& layout) {
  std::string out = "REM @@@," + std::to_string(layout.leftMargin) + "," +
                    std::to_string(layout.rightMargin) + "," + std::to_string(layout.topMargin) + "," +
                    std::to_string(layout.linesPerPage) + "," + std::to_string(layout.paperType) + ",";
  if (layout.printerPort.size() >= 4) out += layout.printerPort[3];
  for (size_t t = 1; t < layout.tabStops.size() && layout.tabStops[t] != 0; ++t)
    out += "," + std::to_string(layout.tabStops[t] - 1);
  return out;
}

std::string passwordCheckValue(const std::string& password) {
  unsigned char digest[32];
  // Without the hash library no check value can be made; an empty one never
  // matches a stored check, so no protected text is opened by mistake.
  if (!pbkdf2Sha256(password, kCheckSalt, kCheckIterations, digest, sizeof digest)) return {};
  std::string out;
  for (int i = 0; i < kCheckLength; ++i) out += static_cast<char>(kCheckLow + digest[i] % kCheckRange);
  return out;
}

int textKey(const std::string& password) {
  int sum = 0;
  for (char c : expandPassword(password)) sum += static_cast<unsigned char>(c);
  while (sum > kKeyModulus) sum -= kKeyModulus;
  return sum;
}

namespace {

// Codes the shift cipher cannot carry: control codes (a shifted TAB could
// become CR and split the line on the next load), 255 (which the shift
// would give the same code as a blank) and a § whose shift would make it
// Ctrl-Z or run past 255. Such a character is written as kEscape and a
// fixed code in 64..96. Code 1 never comes out of the shift, not even in
// files written before the escape existed, so those read as they did.
constexpr int kEscape = 1;

int shiftOf(int length, int key, int position) { return length + key + position; }

bool needsEscape(int code, int shift) {
  if (code == 21) return 21 + shift == 26 || 21 + shift > 255;
  return code < 32 || code == 255;
}

int escaped(int code) { return code == 255 ? 96 : 64 + code; }
int unescaped(int payload) { return payload == 96 ? 255 : payload - 64; }

// Base + n % 223 for every n below Size: a shifted code brought back into
// its range by one look-up instead of a division a character.
template <int Base, int Size>
struct WrappedCodes {
  char code[Size];
  constexpr WrappedCodes() : code{} {
    for (int n = 0; n < Size; ++n) code[n] = static_cast<char>(Base + n % 223);
  }
};
// Enciphering: n is a text code plus a rest below 223.
constexpr WrappedCodes<33, 256 + 223> kWrapped;
// Deciphering: n is a code less the shift's rest, with 446 added.
constexpr WrappedCodes<32, 256 + 446> kUnwrapped;

}  // namespace

void appendEncryptedLine(std::string& out, std::string_view line, int key) {
  const int L = static_cast<int>(line.size());
  // For a text code (32..254 but 244) the shifted code, taken down by 223
  // until it is at most 255, is 33 + (code + shift - 33) % 223 either way
  // (a code that stays below 256 is at least 34). The shift grows by one a
  // character, and with it its rest modulo 223 after taking 33 off, so a
  // big text costs one table look-up a character.
  int shift = shiftOf(L, key, 0);
  int rest = ((shift - 33) % 223 + 223) % 223;
  const size_t start = out.size();
  out.resize(start + 2 * line.size());  // an escape takes two
  char* to = out.data() + start;
  for (char ch : line) {
    ++shift;
    if (++rest == 223) rest = 0;
    const int code = static_cast<unsigned char>(ch);
    if (code >= 32 && code != 244 && code != 255 && code != 21) {
      *to++ = kWrapped.code[code + rest];
    } else if (needsEscape(code, shift)) {
      *to++ = static_cast<char>(kEscape);
      *to++ = static_cast<char>(escaped(code));
    } else if (code == 244) {
      *to++ = 21;
    } else {
      int c = code + shift;
      if (c > 255) c = 33 + (c - 33) % 223;
      *to++ = static_cast<char>(c);
    }
  }
  out.resize(static_cast<size_t>(to - out.data()));
}

std::string encryptLine(const std::string& line, int key) {
  std::string out;
  appendEncryptedLine(out, line, key);
  return out;
}

std::string decryptLine(const std::string& line, int key) {
  // The shift counts the characters of the plain line: every escape stands
  // for one together with the code after it.
  const size_t escapes = static_cast<size_t>(std::count(line.begin(), line.end(), kEscape));
  const int L = static_cast<int>(line.size() - escapes);
  std::string out(line.size() - escapes, '\0');
  // The code less the shift, with 223 added until it is at least 32, is the
  // one code in 32..254 that equals it modulo 223; only a difference of
  // exactly 21 (a §) stays as it is. So with the shift's rest modulo 223
  // kept alongside, a character costs one table look-up.
  int shift = shiftOf(L, key, 0);
  int rest = (shift % 223 + 223) % 223;
  size_t i = 0;
  for (size_t at = 0; at < line.size() && i < out.size(); ++at) {
    ++shift;
    if (++rest == 223) rest = 0;
    const int code = static_cast<unsigned char>(line[at]);
    int c;
    if (code == kEscape && at + 1 < line.size()) {
      c = unescaped(static_cast<unsigned char>(line[++at]));
    } else if (code == 21) {
      c = 244;
    } else if (code - shift == 21) {
      c = 21;
    } else {
      c = static_cast<unsigned char>(kUnwrapped.code[code - 32 - rest + 446]);
    }
    out[i++] = static_cast<char>(c);
  }
  return out;
}

bool isDosDocument(TextEncoding encoding, std::string_view lineEnd, const std::string& fileName) {
  std::string name = upperCp437(dosFileName(fileName));
  // "BRIEF." is how a name without an extension is asked for.
  if (!name.empty() && name.back() == '.') name.pop_back();
  return encoding == TextEncoding::Cp437 && lineEnd == "\r\n" && isShortName(name);
}

// A DOS document's backup takes the place of its extension, as DOS users
// know it. A host file keeps its whole name in front of ".bak": a.txt and
// a.md, or .bashrc and .profile, must not share one backup.
std::string backupName(const std::string& fileName, bool dosDocument) {
  return dosDocument ? dosStem(fileName) + ".bak" : fileName + ".bak";
}

}  // namespace orv
