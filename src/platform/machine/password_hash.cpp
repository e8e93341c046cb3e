#include "platform/machine/password_hash.h"

#include <openssl/evp.h>

#include "platform/machine/loaded_library.h"

namespace orv {

namespace {

// The two entry points of libcrypto that the check needs. libcrypto is
// loaded on first use, not at every start; the types come from its own
// header, so that a changed signature fails the build.
struct Crypto {
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
};

const Crypto& crypto() {
  static const Crypto loaded = [] {
    Crypto c;
    for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
      void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      bindSymbol(lib, "EVP_sha256", c.sha256);
      bindSymbol(lib, "PKCS5_PBKDF2_HMAC", c.pbkdf2);
      if (c.sha256 && c.pbkdf2) break;
      c = Crypto{};
    }
    return c;
  }();
  return loaded;
}

}  // namespace

bool pbkdf2Sha256(std::string_view password, std::string_view salt, int iterations,
                  unsigned char* out, size_t outLength) {
  const Crypto& c = crypto();
  if (!c.pbkdf2) return false;
  return c.pbkdf2(password.data(), static_cast<int>(password.size()),
                  reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                  iterations, c.sha256(), static_cast<int>(outLength), out) == 1;
}

}  // namespace orv
