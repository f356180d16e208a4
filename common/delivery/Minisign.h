#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Keys and signatures in minisign's file formats, so that the real `minisign`
// verifies what we sign and we accept what it signs.
//
// Public key file (.pub), two lines:
//   untrusted comment: minisign public key <key id as 16 hex digits>
//   base64("Ed" || key id[8] || public key[32])
// Secret key file (.key), two lines, the second base64 of 158 bytes:
//   "Ed" || kdf "\0\0" (no password) or "Sc" || "B2" || salt[32] || opslimit[8] ||
//   memlimit[8] || key id[8] || secret key[64] || checksum[32]
//   where checksum = BLAKE2b-256("Ed" || key id || secret key). We read and write
//   only keys without a password (kdf "\0\0", as `minisign -G -W` writes them);
//   `minisign -G -W` leaves the checksum zero, which we accept.
// Signature file (.minisig), four lines:
//   untrusted comment: <free text, not protected>
//   base64(algorithm[2] || key id[8] || signature[64])
//   trusted comment: <text>
//   base64(global signature[64])
//   "Ed" signs the data itself, "ED" signs its BLAKE2b-512 hash. The global
//   signature covers signature[64] || the trusted comment's bytes, so the
//   comment cannot be changed or moved to other data. We sign with "ED" and
//   accept both.
//
// Functions that can fail return std::nullopt (or an empty result) and put a
// sentence for the user into *error when error is not null.
namespace hexlore::delivery {

struct PublicKey {
    QByteArray keyId; // 8 bytes
    QByteArray key;   // 32 bytes, Ed25519
};

struct SecretKey {
    QByteArray keyId; // 8 bytes
    QByteArray key;   // 64 bytes, libsodium's Ed25519 secret key (seed || public key)
};

struct KeyPair {
    PublicKey publicKey;
    SecretKey secretKey;
};

// The key id as minisign prints it: 16 upper-case hex digits, read as a
// little-endian number ("CF415A0F8ECAD9CE").
QString keyIdText(const QByteArray &keyId);

// The base64 line of a .pub file alone (what `minisign -P` takes).
std::optional<PublicKey> parsePublicKey(QByteArrayView base64Line, QString *error);
// A whole .pub file: the comment line, then the key line.
std::optional<PublicKey> readPublicKeyFile(const QString &path, QString *error);
// A whole .key file without a password: ours, or one made by `minisign -G -W`.
// A password-protected key is refused with a message that says so.
std::optional<SecretKey> parseSecretKeyFileText(QByteArrayView text, QString *error);
std::optional<SecretKey> readSecretKeyFile(const QString &path, QString *error);

// A fresh key pair with a random key id. Never fails once libsodium runs; an
// unusable libsodium ends the program, as no key can be made without it.
KeyPair generateKeyPair();
// The public half of a secret key.
PublicKey publicKeyOf(const SecretKey &secretKey);

// File texts, each ending in a newline.
QByteArray publicKeyFileText(const PublicKey &publicKey);
QByteArray secretKeyFileText(const SecretKey &secretKey);

// Checks a .minisig text against the data: algorithm, key id, the signature,
// then the global signature over the trusted comment. Returns the trusted
// comment's text (after "trusted comment: ") once all of that holds.
std::optional<QString> verifySignature(const PublicKey &publicKey, QByteArrayView data,
                                       QByteArrayView minisigText, QString *error);

// A .minisig text ("ED", prehashed) for the data. Comments are single lines:
// one holding a line break (or a secret key of the wrong size) gives an empty
// result and an error.
QByteArray signData(const SecretKey &secretKey, QByteArrayView data, const QString &trustedComment,
                    const QString &untrustedComment, QString *error = nullptr);

} // namespace hexlore::delivery
