// libcrypto, loaded once on first use for the password check and the
// sealed files alike; its entry points are typed by its own header, so
// that a changed signature fails the build.
#pragma once
#include <openssl/evp.h>

namespace orv {

struct LibCrypto {
  decltype(&::EVP_CIPHER_CTX_new) ctxNew = nullptr;
  decltype(&::EVP_CIPHER_CTX_free) ctxFree = nullptr;
  decltype(&::EVP_CIPHER_CTX_ctrl) ctxCtrl = nullptr;
  decltype(&::EVP_aes_256_gcm) aes256Gcm = nullptr;
  decltype(&::EVP_sha256) sha256 = nullptr;
  decltype(&::PKCS5_PBKDF2_HMAC) pbkdf2 = nullptr;
  decltype(&::EVP_EncryptInit_ex) encryptInit = nullptr;
  decltype(&::EVP_EncryptUpdate) encryptUpdate = nullptr;
  decltype(&::EVP_EncryptFinal_ex) encryptFinal = nullptr;
  decltype(&::EVP_DecryptInit_ex) decryptInit = nullptr;
  decltype(&::EVP_DecryptUpdate) decryptUpdate = nullptr;
  decltype(&::EVP_DecryptFinal_ex) decryptFinal = nullptr;

  // What deriving a key needs.
  bool derives() const { return sha256 && pbkdf2; }
  // What sealing and opening need besides.
  bool ciphers() const {
    return derives() && ctxNew && ctxFree && ctxCtrl && aes256Gcm && encryptInit && encryptUpdate && encryptFinal &&
           decryptInit && decryptUpdate && decryptFinal;
  }
};

// The library's entry points; all null when no libcrypto is to be had.
const LibCrypto& libCrypto();

}  // namespace orv
