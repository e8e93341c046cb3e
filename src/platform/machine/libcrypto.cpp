#include "platform/machine/libcrypto.h"

#include <initializer_list>

#include "platform/machine/loaded_library.h"

namespace orv {

const LibCrypto& libCrypto() {
  static const LibCrypto loaded = [] {
    LibCrypto found;
    for (const char* name : {"libcrypto.so.3", "libcrypto.so"}) {
      void* lib = ::dlopen(name, RTLD_NOW | RTLD_LOCAL);
      if (!lib) continue;
      LibCrypto c;
      bindSymbol(lib, "EVP_CIPHER_CTX_new", c.ctxNew);
      bindSymbol(lib, "EVP_CIPHER_CTX_free", c.ctxFree);
      bindSymbol(lib, "EVP_CIPHER_CTX_ctrl", c.ctxCtrl);
      bindSymbol(lib, "EVP_aes_256_gcm", c.aes256Gcm);
      bindSymbol(lib, "EVP_sha256", c.sha256);
      bindSymbol(lib, "PKCS5_PBKDF2_HMAC", c.pbkdf2);
      bindSymbol(lib, "EVP_EncryptInit_ex", c.encryptInit);
      bindSymbol(lib, "EVP_EncryptUpdate", c.encryptUpdate);
      bindSymbol(lib, "EVP_EncryptFinal_ex", c.encryptFinal);
      bindSymbol(lib, "EVP_DecryptInit_ex", c.decryptInit);
      bindSymbol(lib, "EVP_DecryptUpdate", c.decryptUpdate);
      bindSymbol(lib, "EVP_DecryptFinal_ex", c.decryptFinal);
      if (c.ciphers()) return c;
      // The password check alone needs no more than a key derivation.
      if (c.derives() && !found.derives()) found = c;
    }
    return found;
  }();
  return loaded;
}

}  // namespace orv
