/*
 * Turns byte arrays into cipher text and back through OpenSSL's EVP interface, in an authenticated
 * GCM form and an older ECB form. Each cipher call works on its own context, freed on return, so
 * nothing is kept between calls. The legacy pair shares one ECB routine and adds or strips the
 * hand-built final block around it. Failed cipher calls give an empty array or false, while the
 * random source throws.
 */
#include "Lib/encryption/CDVCipher.h"

#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace cdvcipher {

namespace {

using CipherCtx = std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)>;

CipherCtx NewContext()
{
    return CipherCtx(EVP_CIPHER_CTX_new(), &EVP_CIPHER_CTX_free);
}

const unsigned char* Bytes(const QByteArray& data)
{
    return reinterpret_cast<const unsigned char*>(data.constData());
}

// Calling data() on a non-const array detaches it first, so writing through this pointer leaves
// other copies alone. A later resize can invalidate the pointer.
unsigned char* Bytes(QByteArray& data)
{
    return reinterpret_cast<unsigned char*>(data.data());
}

// ECB over whole blocks, padding off: the final block is built by hand.
bool EcbBlocks(const QByteArray& key, const QByteArray& in, bool encrypt, QByteArray* out)
{
    CipherCtx ctx = NewContext();
    if (!ctx || EVP_CipherInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, Bytes(key), nullptr, encrypt ? 1 : 0) != 1)
        return false;
    // With padding off the final call fails unless the input is whole blocks, so callers pad or
    // check the length first.
    EVP_CIPHER_CTX_set_padding(ctx.get(), 0);
    out->resize(in.size() + kBlockSize);
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(ctx.get(), Bytes(*out), &written, Bytes(in), int(in.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), Bytes(*out) + written, &last) != 1)
        return false;
    out->resize(written + last);
    return true;
}

} // namespace

QByteArray RandomBytes(int count)
{
    QByteArray bytes(count, '\0');
    if (count > 0 && RAND_bytes(Bytes(bytes), count) != 1)
        throw std::runtime_error("The random number generator failed");
    return bytes;
}

QByteArray GcmEncrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain)
{
    if (key.size() != kKeySize || nonce.size() != kNonceSize)
        return {};
    CipherCtx ctx = NewContext();
    // The cipher is chosen first and the key and nonce are given last, because the nonce length
    // has to be set in between.
    if (!ctx || EVP_EncryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_EncryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1)
        return {};
    QByteArray out(plain.size() + kTagSize, '\0');
    int written = 0;
    int last = 0;
    // An empty text skips the update but still gets a tag, so success yields at least 16 bytes and
    // an empty result can only mean failure.
    if ((!plain.isEmpty() &&
         EVP_EncryptUpdate(ctx.get(), Bytes(out), &written, Bytes(plain), int(plain.size())) != 1) ||
        EVP_EncryptFinal_ex(ctx.get(), Bytes(out) + written, &last) != 1)
        return {};
    written += last;
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_GET_TAG, kTagSize, Bytes(out) + written) != 1)
        return {};
    out.resize(written + kTagSize);
    return out;
}

bool GcmDecrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipherAndTag, QByteArray* plain)
{
    if (key.size() != kKeySize || nonce.size() != kNonceSize || cipherAndTag.size() < kTagSize)
        return false;
    const int cipherSize = int(cipherAndTag.size()) - kTagSize;
    QByteArray tag = cipherAndTag.right(kTagSize);
    CipherCtx ctx = NewContext();
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_gcm(), nullptr, nullptr, nullptr) != 1 ||
        EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_IVLEN, kNonceSize, nullptr) != 1 ||
        EVP_DecryptInit_ex(ctx.get(), nullptr, nullptr, Bytes(key), Bytes(nonce)) != 1)
        return false;
    QByteArray out(cipherSize + kBlockSize, '\0');
    int written = 0;
    int last = 0;
    if (cipherSize > 0 &&
        EVP_DecryptUpdate(ctx.get(), Bytes(out), &written, Bytes(cipherAndTag), cipherSize) != 1)
        return false;
    // The tag must be in place before the final call, which compares it. *plain is written only
    // after that succeeds, so a mismatch leaves the caller's value untouched.
    if (EVP_CIPHER_CTX_ctrl(ctx.get(), EVP_CTRL_GCM_SET_TAG, kTagSize, Bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), Bytes(out) + written, &last) != 1)
        return false;
    out.resize(written + last);
    *plain = out;
    return true;
}

QByteArray LegacyEncrypt(const QByteArray& key, const QByteArray& plain)
{
    if (key.size() != kLegacyKeySize)
        return {};
    // For 20 plain bytes, full is 16 and remaining is 4: 11 zero bytes and a 4 follow, giving 32.
    // For 16 bytes remaining is 0, so a whole block of zeros is added.
    const qsizetype full = plain.size() - plain.size() % kBlockSize;
    const int remaining = int(plain.size() - full);
    QByteArray padded = plain;
    padded.append(QByteArray(kBlockSize - remaining - 1, '\0'));
    padded.append(char(remaining));
    QByteArray out;
    return EcbBlocks(key, padded, true, &out) ? out : QByteArray();
}

bool LegacyDecrypt(const QByteArray& key, const QByteArray& cipher, QByteArray* plain)
{
    if (key.size() != kLegacyKeySize || cipher.isEmpty() || cipher.size() % kBlockSize != 0)
        return false;
    QByteArray out;
    if (!EcbBlocks(key, cipher, false, &out) || out.size() != cipher.size())
        return false;
    const int remaining = static_cast<unsigned char>(out.back());
    if (remaining >= kBlockSize)
        return false;
    const qsizetype finalStart = out.size() - kBlockSize;
    // For the 20-byte example the count is 4 and the final block starts at 16, so bytes 20 to 30
    // must be zero and the first 20 are returned.
    for (qsizetype i = finalStart + remaining; i < out.size() - 1; ++i) {
        if (out.at(i) != '\0')
            return false;
    }
    *plain = out.left(finalStart + remaining);
    return true;
}

} // namespace cdvcipher
