#include "platform/password_hash.h"

#include <dlfcn.h>

namespace orv {

namespace {

// The two entry points of libcrypto that the check needs; the digest is an
// opaque pointer handed from one to the other.
using DigestFn = const void* (*)();
using Pbkdf2Fn = int (*)(const char*, int, const unsigned char*, int, int, const void*, int, unsigned char*);

struct Crypto {
  DigestFn sha256 = nullptr;
  Pbkdf2Fn pbkdf2 = nullptr;
};

const Crypto& crypto() {
  static const Crypto loaded = [] {
    Crypto c;
    for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
      void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      c.sha256 = reinterpret_cast<DigestFn>(::dlsym(lib, "EVP_sha256"));
      c.pbkdf2 = reinterpret_cast<Pbkdf2Fn>(::dlsym(lib, "PKCS5_PBKDF2_HMAC"));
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
