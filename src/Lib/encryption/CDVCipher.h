#pragma once
// The block-cipher work behind the field encryptor, on OpenSSL's libcrypto:
//   - the current format: AES-256-GCM, a 12-byte random nonce and a 16-byte tag (authenticated: a changed
//     byte of the stored text is detected, never decrypted into a wrong value);
//   - the legacy format: AES-128, each 16-byte block on its own (ECB), with the program's own final block
//     (remaining bytes, zero bytes, and the count of remaining bytes as its last byte). Kept for reading only.
// Nothing here knows about fields, text encodings or Base64.
#include <QByteArray>

namespace cdvcipher {

inline constexpr int kKeySize = 32;       // AES-256
inline constexpr int kLegacyKeySize = 16; // AES-128
inline constexpr int kNonceSize = 12;
inline constexpr int kTagSize = 16;
inline constexpr int kBlockSize = 16;

// Cryptographically strong random bytes; throws std::runtime_error when the generator fails.
QByteArray RandomBytes(int count);

// cipher text followed by the tag; empty on failure (bad key or nonce size).
QByteArray GcmEncrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& plain);
// False when the key or nonce has the wrong size, the input is shorter than a tag, or the tag does not match.
bool GcmDecrypt(const QByteArray& key, const QByteArray& nonce, const QByteArray& cipherAndTag, QByteArray* plain);

// The legacy layout: n plain bytes give (n / 16 + 1) blocks. Empty on a bad key size.
QByteArray LegacyEncrypt(const QByteArray& key, const QByteArray& plain);
// False when the key has the wrong size, the input is not a positive whole number of blocks, or the final
// block fails the layout check (count above 15, or a non-zero filler byte).
bool LegacyDecrypt(const QByteArray& key, const QByteArray& cipher, QByteArray* plain);

} // namespace cdvcipher
