/*
 * Turns bytes into a password-protected text image and back, and seals single records under a key
 * that is derived beforehand. For a whole image, sealBytes draws a salt and a nonce, derives the
 * key, writes both values into a head line, enciphers the text with that line as authenticated
 * data, and lays out ciphertext and tag as base64. openSealedBytes goes the other way: head,
 * base64 layout, key, deciphering, and the tag last. The record path takes its key from
 * deriveSealKey and passes it to sealInPlace and openWithKey, with the nonce and bound bytes
 * supplied by the caller. Every function that uses libcrypto gets it through crypto() and reports
 * failure when that yields null.
 */
#include "platform/machine/sealed_text.h"

#include <openssl/evp.h>
#include <sys/random.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string.h>

#include "platform/machine/libcrypto.h"

namespace orv {

namespace {

// Serves both as the mark isSealedImage looks for and as the prefix whose length readHead skips.
// Since the head line is authenticated, another spelling here makes existing images unreadable.
constexpr std::string_view kHeadStart = "REM @@pw:AES-256-GCM,PBKDF2-SHA256,";
constexpr size_t kSaltBytes = 16;
constexpr size_t kNonceBytes = 12;
constexpr size_t kTagBytes = 16;
constexpr size_t kKeyBytes = 32;
// A multiple of four, so a full line holds whole groups: 76 characters carry 57 bytes. Opening
// encodes again with the same width and compares, so images written with another width are
// refused.
constexpr size_t kLineChars = 76;  // base64 characters a line, as MIME has them
// libcrypto counts in int; a text is handed over in pieces well below that.
constexpr size_t kPiece = size_t{1} << 26;

// The entry points used, or null when libcrypto cannot seal.
const LibCrypto* crypto() {
  const LibCrypto& c = libCrypto();
  return c.ciphers() ? &c : nullptr;
}

bool randomBytes(unsigned char* out, size_t size) {
  size_t got = 0;
  // getrandom may hand over fewer bytes than asked or be interrupted by a signal, so the loop goes
  // on from got until the whole buffer is filled.
  while (got < size) {
    const ssize_t n = ::getrandom(out + got, size - got, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  return true;
}

// The key, wiped when it goes out of scope.
struct Key {
  unsigned char bytes[kKeyBytes] = {};
  // explicit_bzero rather than memset, which a compiler may drop for an object about to die.
  ~Key() { ::explicit_bzero(bytes, sizeof bytes); }
};

bool deriveKey(const LibCrypto& c, std::string_view password, const unsigned char* salt, int iterations, Key& key) {
  return c.pbkdf2(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(kSaltBytes),
                  iterations, c.sha256(), static_cast<int>(kKeyBytes), key.bytes) == 1;
}

// Owns one libcrypto cipher context, so that each early return in the functions below frees it.
// get() is null when the context could not be made, which callers test before using it. Copying is
// deleted because two owners would free the same context twice.
class CipherContext {
 public:
  explicit CipherContext(const LibCrypto& c) : c_(c), ctx_(c.ctxNew()) {}
  ~CipherContext() {
    if (ctx_) c_.ctxFree(ctx_);
  }
  CipherContext(const CipherContext&) = delete;
  CipherContext& operator=(const CipherContext&) = delete;
  EVP_CIPHER_CTX* get() const { return ctx_; }

 private:
  const LibCrypto& c_;
  EVP_CIPHER_CTX* ctx_;
};

const unsigned char* bytesOf(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

std::string hex(const unsigned char* data, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  for (size_t i = 0; i < size; ++i) {
    out += kDigits[data[i] >> 4];
    out += kDigits[data[i] & 15];
  }
  return out;
}

// Small hexadecimal digits only: one spelling per value, so that no byte of
// the head line can change without the tag noticing.
bool unhex(std::string_view text, unsigned char* out, size_t size) {
  // The exact length keeps the index 2 * i + 1 below in range, and refuses text that is too long
  // as well as too short.
  if (text.size() != 2 * size) return false;
  auto digit = [](char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    return -1;
  };
  for (size_t i = 0; i < size; ++i) {
    const int hi = digit(text[2 * i]);
    const int lo = digit(text[2 * i + 1]);
    if (hi < 0 || lo < 0) return false;
    out[i] = static_cast<unsigned char>(hi * 16 + lo);
  }
  return true;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 with padding, in lines of kLineChars, each ended by lineEnd.
std::string base64Lines(std::string_view data, std::string_view lineEnd) {
  std::string out;
  // Four characters for each three bytes begun, plus the line ends. With 100 bytes and CR LF this
  // reserves 141: 136 characters in two lines need 140.
  out.reserve((data.size() + 2) / 3 * 4 * (kLineChars + lineEnd.size()) / kLineChars + lineEnd.size());
  size_t column = 0;
  auto put = [&](char ch) {
    out += ch;
    if (++column == kLineChars) {
      out += lineEnd;
      column = 0;
    }
  };
  const unsigned char* p = bytesOf(data);
  size_t i = 0;
  for (; i + 3 <= data.size(); i += 3) {
    // Three bytes become one 24-bit number that is cut into four 6-bit indexes: 4D 61 6E gives 19,
    // 22, 5, 46, which is "TWFu".
    const unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
    put(kBase64[v >> 18]);
    put(kBase64[(v >> 12) & 63]);
    put(kBase64[(v >> 6) & 63]);
    put(kBase64[v & 63]);
  }
  // One byte left over gives two characters and "==", two give three and "=". The unused low bits
  // are zero: the single byte 4D becomes "TQ==".
  if (const size_t rest = data.size() - i; rest > 0) {
    const unsigned v = (p[i] << 16) | (rest == 2 ? p[i + 1] << 8 : 0);
    put(kBase64[v >> 18]);
    put(kBase64[(v >> 12) & 63]);
    put(rest == 2 ? kBase64[(v >> 6) & 63] : '=');
    put('=');
  }
  // A last line that is exactly full already got its line end from put, and empty data has no line
  // at all, so neither gains a blank one.
  if (column > 0) out += lineEnd;
  return out;
}

// The bytes of base64 text, line ends passed over; nothing for any other
// character or a padding out of place. Whether the text is laid out as a
// save lays it out is checked by the caller.
std::optional<std::string> fromBase64(std::string_view text) {
  // Indexed through unsigned char, since a plain char may be negative; -1 marks everything outside
  // the alphabet.
  int value[256];
  for (int& v : value) v = -1;
  for (int k = 0; k < 64; ++k) value[static_cast<unsigned char>(kBase64[k])] = k;
  std::string out;
  out.reserve(text.size() / 4 * 3);
  unsigned group = 0;
  int count = 0;
  int padding = 0;
  for (const char ch : text) {
    if (ch == '\r' || ch == '\n') continue;
    if (ch == '=') {
      ++padding;
      // Padding shifts in six zero bits, so that the bytes of a short group sit at the same places
      // as in a full one.
      group <<= 6;
    } else {
      const int v = value[static_cast<unsigned char>(ch)];
      // padding is never reset, so a character after "=" is refused even when it would start a new
      // group: a padded group can only be the last.
      if (v < 0 || padding > 0) return std::nullopt;
      group = (group << 6) | static_cast<unsigned>(v);
    }
    if (++count < 4) continue;
    if (padding > 2) return std::nullopt;
    out += static_cast<char>(group >> 16);
    if (padding < 2) out += static_cast<char>((group >> 8) & 255);
    if (padding < 1) out += static_cast<char>(group & 255);
    group = 0;
    count = 0;
  }
  // Characters left over mean that the text stops inside a group of four.
  if (count != 0) return std::nullopt;
  return out;
}

// The parsed head line. line points into the image given to readHead, so a Head must not outlive
// those bytes.
struct Head {
  std::string_view line;     // without its line end
  std::string_view lineEnd;  // "\r\n" or "\n"
  int iterations = 0;
  unsigned char salt[kSaltBytes] = {};
  unsigned char nonce[kNonceBytes] = {};
};

std::optional<Head> readHead(std::string_view image) {
  const size_t lf = image.find('\n');
  if (lf == std::string_view::npos || !isSealedImage(image)) return std::nullopt;
  Head h;
  h.line = image.substr(0, lf);
  h.lineEnd = "\n";
  if (!h.line.empty() && h.line.back() == '\r') {
    h.line.remove_suffix(1);
    h.lineEnd = "\r\n";
  }
  // In range because the prefix was matched and holds neither CR nor LF, so the line end found
  // above lies behind it.
  std::string_view rest = h.line.substr(kHeadStart.size());
  // The count: digits without a leading zero, within the bounds.
  size_t digits = 0;
  long long count = 0;
  // At most nine digits are read, so the value fits an int. A tenth stays in rest, where the test
  // for the comma refuses it.
  while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9' && digits < 9)
    count = count * 10 + (rest[digits++] - '0');
  // Refusing a leading zero also refuses a count of zero, and leaves one spelling for each count.
  if (digits == 0 || rest[0] == '0' || count > kSealMaxIterations) return std::nullopt;
  h.iterations = static_cast<int>(count);
  rest.remove_prefix(digits);
  // What follows the count is exactly 58 characters: a comma, 32 digits of salt, a comma at index
  // 33, and 24 digits of nonce from index 34. The size is tested first, so that the indexes after
  // it are valid.
  if (rest.size() != 1 + 2 * kSaltBytes + 1 + 2 * kNonceBytes || rest[0] != ',' || rest[1 + 2 * kSaltBytes] != ',')
    return std::nullopt;
  if (!unhex(rest.substr(1, 2 * kSaltBytes), h.salt, kSaltBytes) ||
      !unhex(rest.substr(2 + 2 * kSaltBytes), h.nonce, kNonceBytes))
    return std::nullopt;
  return h;
}

// Writes the form readHead parses; the two must change together.
std::string headLine(int iterations, const unsigned char* salt, const unsigned char* nonce) {
  return std::string(kHeadStart) + std::to_string(iterations) + "," + hex(salt, kSaltBytes) + "," +
         hex(nonce, kNonceBytes);
}

}  // namespace

SealKey::SealKey(const SealKey& o) { std::memcpy(bytes, o.bytes, sizeof bytes); }

SealKey& SealKey::operator=(const SealKey& o) {
  std::memcpy(bytes, o.bytes, sizeof bytes);
  return *this;
}

// Each copy of a key wipes its own bytes, so copies made by value leave none behind when they end.
SealKey::~SealKey() { ::explicit_bzero(bytes, sizeof bytes); }

bool sealRandomBytes(unsigned char* out, size_t size) { return randomBytes(out, size); }

std::optional<SealKey> deriveSealKey(std::string_view password, const unsigned char* salt, int iterations) {
  const LibCrypto* c = crypto();
  if (!c || password.empty() || iterations < 1 || iterations > kSealMaxIterations) return std::nullopt;
  // Ties the sizes promised in the header to those used here, so that changing one alone fails to
  // compile.
  static_assert(sizeof(SealKey::bytes) == kKeyBytes && kSealSaltSize == kSaltBytes);
  SealKey key;
  if (c->pbkdf2(password.data(), static_cast<int>(password.size()), salt, static_cast<int>(kSaltBytes), iterations,
                c->sha256(), static_cast<int>(kKeyBytes), key.bytes) != 1)
    return std::nullopt;
  return key;
}

// Bytes before from stay as they are, and from must not exceed buf.size(). With from 10 and 110
// bytes in buf, success leaves 126 (10 untouched, 100 enciphered, 16 of tag) and failure leaves
// 10.
bool sealInPlace(const SealKey& key, const unsigned char* nonce, std::string_view aad, std::string& buf,
                 size_t from) {
  static_assert(kSealNonceSize == kNonceBytes && kSealTagSize == kTagBytes);
  const LibCrypto* c = crypto();
  if (!c) {
    buf.resize(from);
    return false;
  }
  CipherContext ctx(*c);
  int n = 0;
  // The order matters: the cipher first, then the nonce length, then key and nonce, then the bound
  // bytes, which a null output pointer marks as authenticated only. The && chain stops at the
  // first failure, so a null context is never used.
  bool ok = ctx.get() &&
            c->encryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr) == 1 &&
            c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) == 1 &&
            c->encryptInit(ctx.get(), nullptr, nullptr, key.bytes, nonce) == 1 &&
            (aad.empty() ||
             c->encryptUpdate(ctx.get(), nullptr, &n, bytesOf(aad), static_cast<int>(aad.size())) == 1);
  const size_t size = buf.size() - from;
  unsigned char* p = reinterpret_cast<unsigned char*>(buf.data()) + from;
  // GCM output is as long as its input, so each piece can overwrite itself. A text of 100 MiB goes
  // through as 64 and 36 MiB.
  for (size_t at = 0; ok && at < size; at += kPiece) {
    const int piece = static_cast<int>(std::min(kPiece, size - at));
    ok = c->encryptUpdate(ctx.get(), p + at, &n, p + at, piece) == 1 && n == piece;
  }
  unsigned char tag[kTagBytes];
  unsigned char rest[32];  // GCM gives nothing at the end
  // The tag exists only once the final call has run, so it is fetched after it.
  ok = ok && c->encryptFinal(ctx.get(), rest, &n) == 1 && n == 0 &&
       c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), tag) == 1;
  // A failure midway can leave plain bytes in buf. They are wiped before the cut, since resize
  // moves the end without clearing what lay behind it.
  if (!ok) {
    ::explicit_bzero(p, size);
    buf.resize(from);
    return false;
  }
  // May move the storage of buf, so p must not be used from here on.
  buf.append(reinterpret_cast<const char*>(tag), kTagBytes);
  return true;
}

std::optional<std::string> openWithKey(const SealKey& key, const unsigned char* nonce, std::string_view aad,
                                       std::string_view sealed) {
  const LibCrypto* c = crypto();
  // Without the size test the subtraction below would wrap round. Exactly 16 bytes are valid: a
  // sealed empty text, which opens to an empty string rather than to nothing.
  if (!c || sealed.size() < kTagBytes) return std::nullopt;
  CipherContext ctx(*c);
  if (!ctx.get()) return std::nullopt;
  const size_t length = sealed.size() - kTagBytes;
  unsigned char tag[kTagBytes];
  std::memcpy(tag, sealed.data() + length, kTagBytes);
  int n = 0;
  if (c->decryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
      c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
      c->decryptInit(ctx.get(), nullptr, nullptr, key.bytes, nonce) != 1 ||
      (!aad.empty() && c->decryptUpdate(ctx.get(), nullptr, &n, bytesOf(aad), static_cast<int>(aad.size())) != 1))
    return std::nullopt;
  std::string plain(length, '\0');
  unsigned char* to = reinterpret_cast<unsigned char*>(plain.data());
  bool ok = true;
  unsigned char rest[32];
  for (size_t at = 0; ok && at < length; at += kPiece) {
    const int piece = static_cast<int>(std::min(kPiece, length - at));
    ok = c->decryptUpdate(ctx.get(), to + at, &n, bytesOf(sealed) + at, piece) == 1 && n == piece;
  }
  // The final call is what compares the tag, so the tag has to be set before it. Until then plain
  // holds unverified text.
  if (!ok || c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) != 1 ||
      c->decryptFinal(ctx.get(), rest, &n) != 1) {
    ::explicit_bzero(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

// substr stops at the end of shorter input, so a file smaller than the prefix simply compares
// unequal.
bool isSealedImage(std::string_view bytes) { return bytes.substr(0, kHeadStart.size()) == kHeadStart; }

std::optional<std::string> sealBytes(std::string_view plain, std::string_view password, int iterations) {
  const LibCrypto* c = crypto();
  // The bounds match those readHead accepts, so a count that is sealed here can also be read back.
  if (!c || password.empty() || iterations < 1 || iterations > kSealMaxIterations) return std::nullopt;
  unsigned char salt[kSaltBytes];
  unsigned char nonce[kNonceBytes];
  // Drawn anew on each call: GCM must not see a nonce twice under one key, and the same text saved
  // twice gives different images.
  if (!randomBytes(salt, sizeof salt) || !randomBytes(nonce, sizeof nonce)) return std::nullopt;
  Key key;
  if (!deriveKey(*c, password, salt, iterations, key)) return std::nullopt;
  const std::string head = headLine(iterations, salt, nonce);

  CipherContext ctx(*c);
  if (!ctx.get()) return std::nullopt;
  int n = 0;
  if (c->encryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
      c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
      c->encryptInit(ctx.get(), nullptr, nullptr, key.bytes, nonce) != 1 ||
      c->encryptUpdate(ctx.get(), nullptr, &n, bytesOf(head), static_cast<int>(head.size())) != 1)
    return std::nullopt;
  // Room for the ciphertext and the tag behind it. An empty text skips the loop and yields the tag
  // alone, 24 base64 characters.
  std::string sealed(plain.size() + kTagBytes, '\0');
  unsigned char* to = reinterpret_cast<unsigned char*>(sealed.data());
  size_t written = 0;
  for (size_t at = 0; at < plain.size(); at += kPiece) {
    const size_t size = std::min(kPiece, plain.size() - at);
    if (c->encryptUpdate(ctx.get(), to + written, &n, bytesOf(plain) + at, static_cast<int>(size)) != 1)
      return std::nullopt;
    written += static_cast<size_t>(n);
  }
  if (c->encryptFinal(ctx.get(), to + written, &n) != 1) return std::nullopt;
  written += static_cast<size_t>(n);
  // Checked before the tag is stored, because opening expects it in exactly the last 16 bytes.
  if (written != plain.size() ||
      c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kTagBytes), to + written) != 1)
    return std::nullopt;
  return head + "\r\n" + base64Lines(sealed, "\r\n");
}

std::optional<std::string> openSealedBytes(std::string_view image, std::string_view password) {
  const std::optional<Head> h = readHead(image);
  if (!h || password.empty()) return std::nullopt;
  const std::string_view body = image.substr(h->line.size() + h->lineEnd.size());
  // Decoding drops the unused bits of a padded group, so "TR==" and "TQ==" both give the byte 4D.
  // Only the comparison with a fresh encoding tells them apart. It also comes before the costly
  // key derivation.
  std::optional<std::string> sealed = fromBase64(body);
  // Laid out exactly as a save lays it out: a changed line end, a padding
  // bit or a line cut short is a changed file too.
  if (!sealed || sealed->size() < kTagBytes || base64Lines(*sealed, h->lineEnd) != body) return std::nullopt;
  const LibCrypto* c = crypto();
  if (!c) return std::nullopt;
  Key key;
  if (!deriveKey(*c, password, h->salt, h->iterations, key)) return std::nullopt;

  CipherContext ctx(*c);
  if (!ctx.get()) return std::nullopt;
  const size_t length = sealed->size() - kTagBytes;
  unsigned char* tag = reinterpret_cast<unsigned char*>(sealed->data()) + length;
  int n = 0;
  // Has to repeat the steps of sealBytes, with the head line again without its line end; this is
  // why an image whose line ends were all turned into LF still opens.
  if (c->decryptInit(ctx.get(), c->aes256Gcm(), nullptr, nullptr, nullptr) != 1 ||
      c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, static_cast<int>(kNonceBytes), nullptr) != 1 ||
      c->decryptInit(ctx.get(), nullptr, nullptr, key.bytes, h->nonce) != 1 ||
      c->decryptUpdate(ctx.get(), nullptr, &n, bytesOf(h->line), static_cast<int>(h->line.size())) != 1)
    return std::nullopt;
  std::string plain(length, '\0');
  unsigned char* to = reinterpret_cast<unsigned char*>(plain.data());
  size_t written = 0;
  for (size_t at = 0; at < length; at += kPiece) {
    const size_t size = std::min(kPiece, length - at);
    if (c->decryptUpdate(ctx.get(), to + written, &n, bytesOf(*sealed) + at, static_cast<int>(size)) != 1)
      return std::nullopt;
    written += static_cast<size_t>(n);
  }
  if (c->ctxCtrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kTagBytes), tag) != 1) return std::nullopt;
  // The tag decides: text that does not pass it is wiped, never handed out.
  if (c->decryptFinal(ctx.get(), to + written, &n) != 1) {
    ::explicit_bzero(plain.data(), plain.size());
    return std::nullopt;
  }
  return plain;
}

}  // namespace orv
