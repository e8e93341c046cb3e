// Bytes sealed with a password: AES-256-GCM under a key that
// PBKDF2-HMAC-SHA256 derives from the password and a random salt. The
// sealed image is text: a head line that names the method and carries its
// parameters, then the ciphertext and the tag in base64 lines.
//
//   REM @@pw:AES-256-GCM,PBKDF2-SHA256,<iterations>,<salt hex>,<nonce hex>
//
// The head line begins like the password line of a protected document, so
// that an editor that does not know this kind still takes the file for a
// protected one and refuses it at the password check rather than showing
// base64 as text. The head line (without its line end) is authenticated
// with the text, so a changed parameter is refused like a changed byte.
//
// libcrypto is loaded on first use.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace orv {

// What a save uses; a file names its own count, so it may grow.
inline constexpr int kSealIterations = 600000;
// A head line asking for more is refused without deriving anything: a
// changed count must not keep the editor busy for hours.
inline constexpr int kSealMaxIterations = 30000000;

// Whether bytes (a file's start is enough) begin as a sealed image does.
bool isSealedImage(std::string_view bytes);

// The sealed image of plain, its lines ended by CR LF. Nothing when no
// random numbers or no libcrypto are to be had; never the plain bytes.
std::optional<std::string> sealBytes(std::string_view plain, std::string_view password,
                                     int iterations = kSealIterations);

// The plain bytes, or nothing when the password is wrong, a byte of the
// image was changed, the image was cut or libcrypto is missing; nothing of
// the text is given out before the tag is checked. The lines may end with
// CR LF or LF, as long as all of them end alike.
std::optional<std::string> openSealedBytes(std::string_view image, std::string_view password);

// Many small texts under one key (a journal's records): the key is derived
// once, and each text is sealed with a nonce of its own, which the caller
// makes unique (a random part and a count), and with bytes it is bound to
// (aad) that are authenticated but not enciphered.
inline constexpr size_t kSealSaltSize = 16;
inline constexpr size_t kSealNonceSize = 12;
inline constexpr size_t kSealTagSize = 16;

// Wiped when it goes out of scope.
struct SealKey {
  unsigned char bytes[32] = {};
  SealKey() = default;
  SealKey(const SealKey& o);
  SealKey& operator=(const SealKey& o);
  ~SealKey();
};

// Random bytes from the system; false when it has none to give.
bool sealRandomBytes(unsigned char* out, size_t size);
// The key of password and salt (kSealSaltSize bytes); nothing without
// libcrypto, with an empty password or a count out of bounds.
std::optional<SealKey> deriveSealKey(std::string_view password, const unsigned char* salt, int iterations);
// Enciphers buf from byte from on in place and appends the tag; false
// when libcrypto cannot (buf is then cut back to from: no plain bytes are
// left where sealed ones were meant to be).
bool sealInPlace(const SealKey& key, const unsigned char* nonce, std::string_view aad, std::string& buf,
                 size_t from);
// The plain bytes of sealed (the ciphertext, then the tag), or nothing
// when the tag refuses them: another key, another nonce or aad, a changed
// or missing byte.
std::optional<std::string> openWithKey(const SealKey& key, const unsigned char* nonce, std::string_view aad,
                                       std::string_view sealed);

}  // namespace orv
