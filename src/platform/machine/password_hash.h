// PBKDF2-HMAC-SHA256 for the password check of protected documents. The
// library that computes it is loaded on first use, so that an editor that
// never meets a password does not pay for loading it at every start.
#pragma once
#include <cstddef>
#include <string_view>

namespace orv {

// Fills out with outLength bytes; false when the library is not to be had
// (out is then left as it was).
bool pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                  unsigned char* out, size_t outLength);

}  // namespace orv
