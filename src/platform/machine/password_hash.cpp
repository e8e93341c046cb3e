#include "platform/machine/password_hash.h"

#include "platform/machine/libcrypto.h"

namespace orv {

bool pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                  unsigned char* out, size_t outLength) {
  const LibCrypto& c = libCrypto();
  if (!c.derives()) return false;
  return c.pbkdf2(password.data(), static_cast<int>(password.size()),
                  reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                  iterations, c.sha256(), static_cast<int>(outLength), out) == 1;
}

}  // namespace orv
