// The cryptography library is loaded by the first field sealed or opened, access code checked or key made, not by
// every start. Its functions the program calls are defined here; when it cannot be loaded each reports failure
// as the library itself does (0 or null), so nothing is sealed or opened without it.
#include "platform/lazylibs/LazyForward.h"

#pragma GCC visibility push(hidden)
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#pragma GCC visibility pop

namespace
{
const kyx::SystemLibrary& Library()
{
    static const kyx::SystemLibrary library("libcrypto.so.3");
    return library;
}
} // namespace
#define KYX_LAZY_LIBRARY Library

// HMAC is kept by the library for its callers although newer code is asked to use its MAC interface.
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

extern "C" {

// Without the library nothing was sealed to compare; still, never "equal" by default.
KYX_LAZY_FUNCTION(int, CRYPTO_memcmp, (const void* a, const void* b, size_t length), (a, b, length), 1)

KYX_LAZY_FUNCTION(int, EVP_CIPHER_CTX_ctrl, (EVP_CIPHER_CTX * context, int type, int arg, void* ptr),
                  (context, type, arg, ptr), 0)
KYX_LAZY_PROCEDURE(EVP_CIPHER_CTX_free, (EVP_CIPHER_CTX * context), (context))
KYX_LAZY_FUNCTION(EVP_CIPHER_CTX*, EVP_CIPHER_CTX_new, (void), (), nullptr)
KYX_LAZY_FUNCTION(int, EVP_CIPHER_CTX_set_padding, (EVP_CIPHER_CTX * context, int padding), (context, padding), 0)
KYX_LAZY_FUNCTION(int, EVP_CipherFinal_ex, (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength),
                  (context, out, outLength), 0)
KYX_LAZY_FUNCTION(int, EVP_CipherInit_ex,
                  (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                   const unsigned char* iv, int encrypt),
                  (context, cipher, engine, key, iv, encrypt), 0)
KYX_LAZY_FUNCTION(int, EVP_CipherUpdate,
                  (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in, int inLength),
                  (context, out, outLength, in, inLength), 0)
KYX_LAZY_FUNCTION(int, EVP_DecryptFinal_ex, (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength),
                  (context, out, outLength), 0)
KYX_LAZY_FUNCTION(int, EVP_DecryptInit_ex,
                  (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                   const unsigned char* iv),
                  (context, cipher, engine, key, iv), 0)
KYX_LAZY_FUNCTION(int, EVP_DecryptUpdate,
                  (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in, int inLength),
                  (context, out, outLength, in, inLength), 0)
KYX_LAZY_FUNCTION(int, EVP_EncryptFinal_ex, (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength),
                  (context, out, outLength), 0)
KYX_LAZY_FUNCTION(int, EVP_EncryptInit_ex,
                  (EVP_CIPHER_CTX * context, const EVP_CIPHER* cipher, ENGINE* engine, const unsigned char* key,
                   const unsigned char* iv),
                  (context, cipher, engine, key, iv), 0)
KYX_LAZY_FUNCTION(int, EVP_EncryptUpdate,
                  (EVP_CIPHER_CTX * context, unsigned char* out, int* outLength, const unsigned char* in, int inLength),
                  (context, out, outLength, in, inLength), 0)
KYX_LAZY_FUNCTION(const EVP_CIPHER*, EVP_aes_128_ecb, (void), (), nullptr)
KYX_LAZY_FUNCTION(const EVP_CIPHER*, EVP_aes_256_gcm, (void), (), nullptr)
KYX_LAZY_FUNCTION(const EVP_MD*, EVP_sha256, (void), (), nullptr)
KYX_LAZY_FUNCTION(unsigned char*, HMAC,
                  (const EVP_MD* md, const void* key, int keyLength, const unsigned char* data, size_t dataLength,
                   unsigned char* out, unsigned int* outLength),
                  (md, key, keyLength, data, dataLength, out, outLength), nullptr)
KYX_LAZY_FUNCTION(int, RAND_bytes, (unsigned char* buffer, int length), (buffer, length), 0)

} // extern "C"
