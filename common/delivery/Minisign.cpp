/*
 * Reads, writes, makes and checks minisign keys and signatures, with libsodium doing the
 * cryptography. Text is split into lines, the base64 line is decoded to a blob of one exact size,
 * and fields are then cut from it at fixed offsets. The writers join the same fields in the same
 * order, so the parsers can read their output. signData signs twice, first the hash of the data,
 * then that signature plus the trusted comment; verifySignature checks both in that order before
 * it returns the comment. Functions that use libsodium call detail::sodiumReady first.
 */
#include "Minisign.h"

#include "Sodium.h"

#include <QFile>
#include <QList>

#include <sodium.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace hexlore::delivery {

namespace {

constexpr QByteArrayView kAlgPlain = "Ed";    // signs the data itself
constexpr QByteArrayView kAlgPrehashed = "ED"; // signs BLAKE2b-512 of the data
// The length is given because a view built from the literal alone would end at the first zero
// byte.
constexpr QByteArrayView kKdfNone("\0\0", 2);
constexpr QByteArrayView kKdfScrypt = "Sc";
constexpr QByteArrayView kChecksumAlg = "B2";
constexpr QByteArrayView kUntrustedPrefix = "untrusted comment: ";
constexpr QByteArrayView kTrustedPrefix = "trusted comment: ";

constexpr qsizetype kKeyIdBytes = 8;
// Algorithm, key id, key: 2 + 8 + 32 = 42 bytes.
constexpr qsizetype kPublicKeyBlobBytes = 2 + kKeyIdBytes + crypto_sign_PUBLICKEYBYTES;
// Algorithm, key id, signature: 2 + 8 + 64 = 74 bytes.
constexpr qsizetype kSignatureBlobBytes = 2 + kKeyIdBytes + crypto_sign_BYTES;
constexpr qsizetype kChecksumBytes = 32;
constexpr qsizetype kKdfParamBytes = 32 + 8 + 8; // salt, opslimit, memlimit
// Three two-byte algorithm tags, then KDF parameters, key id, key and checksum: 6 + 48 + 8 + 64 +
// 32 = 158 bytes.
constexpr qsizetype kSecretKeyBlobBytes =
    2 + 2 + 2 + kKdfParamBytes + kKeyIdBytes + crypto_sign_SECRETKEYBYTES + kChecksumBytes;
// Key files are two short lines; a signature file is four, and minisign caps a
// trusted comment at 8 KiB. Anything larger is not one of them.
constexpr qint64 kMaxKeyFileBytes = 4096;
constexpr qsizetype kMaxSignatureBytes = 16384;

void setError(QString *error, const QString &text)
{
    // Callers that don't need the reason may pass null.
    if (error)
        *error = text;
}

const unsigned char *bytes(QByteArrayView v)
{
    return reinterpret_cast<const unsigned char *>(v.data());
}

unsigned char *bytes(QByteArray &v)
{
    // data() on a non-const QByteArray detaches it, so writing through this pointer does not
    // change another copy that shared the bytes.
    return reinterpret_cast<unsigned char *>(v.data());
}

// Lines of a small text file; a trailing carriage return (a file that went
// through a Windows editor) is not part of the line.
QList<QByteArrayView> linesOf(QByteArrayView text)
{
    // The views point into text, so the caller must keep its buffer alive while using them. A
    // final newline adds no empty line: "a\nb\n" gives two lines.
    QList<QByteArrayView> lines;
    while (!text.isEmpty()) {
        const qsizetype end = text.indexOf('\n');
        QByteArrayView line = end < 0 ? text : text.first(end);
        if (line.endsWith('\r'))
            line.chop(1);
        lines.append(line);
        text = end < 0 ? QByteArrayView() : text.sliced(end + 1);
    }
    return lines;
}

std::optional<QByteArray> decodeBase64(QByteArrayView line, qsizetype expectedSize)
{
    // Stray characters inside the line make decoding fail instead of being skipped. The exact size
    // check below is what lets callers cut fields at fixed offsets without further range checks.
    const auto decoded = QByteArray::fromBase64Encoding(line.trimmed().toByteArray(),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != expectedSize)
        return std::nullopt;
    return decoded.decoded;
}

QByteArray checksumOf(const SecretKey &secretKey)
{
    // The hash covers algorithm, key id and key, in that order. The lengths are constants, so
    // secretKey must already hold 8 and 64 bytes; a shorter array would be read past its end.
    QByteArray chk(kChecksumBytes, '\0');
    crypto_generichash_state state;
    crypto_generichash_init(&state, nullptr, 0, kChecksumBytes);
    crypto_generichash_update(&state, bytes(kAlgPlain), kAlgPlain.size());
    crypto_generichash_update(&state, bytes(secretKey.keyId), kKeyIdBytes);
    crypto_generichash_update(&state, bytes(secretKey.key), crypto_sign_SECRETKEYBYTES);
    crypto_generichash_final(&state, bytes(chk), kChecksumBytes);
    return chk;
}

QByteArray blake2b512(QByteArrayView data)
{
    // crypto_generichash is BLAKE2b, and its largest output, 64 bytes, is the 512-bit form that
    // prehashed signatures need.
    QByteArray hash(crypto_generichash_BYTES_MAX, '\0');
    crypto_generichash(bytes(hash), hash.size(), bytes(data), data.size(), nullptr, 0);
    return hash;
}

std::optional<QByteArray> readSmallFile(const QString &path, const QString &what, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Cannot read the %1 %2: %3.").arg(what, path, file.errorString()));
        return std::nullopt;
    }
    // Asking for one byte over the limit tells a full-size file from a larger one without reading
    // the rest: 4096 bytes pass, 4097 are refused.
    const QByteArray text = file.read(kMaxKeyFileBytes + 1);
    if (text.size() > kMaxKeyFileBytes) {
        setError(error, QStringLiteral("%1 is too large to be a %2.").arg(path, what));
        return std::nullopt;
    }
    return text;
}

bool isSingleLine(const QString &text)
{
    // A line break in a comment would shift the lines after it, and the signature could not be
    // read back by position.
    return !text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'));
}

} // namespace

QString keyIdText(const QByteArray &keyId)
{
    // The id is shown as a little-endian number, last byte first: bytes 01 02 03 04 05 06 07 08
    // become "0807060504030201". The stored order stays as it is, since keyId is only copied here.
    QByteArray reversed = keyId;
    std::reverse(reversed.begin(), reversed.end());
    return QString::fromLatin1(reversed.toHex().toUpper());
}

std::optional<PublicKey> parsePublicKey(QByteArrayView base64Line, QString *error)
{
    const auto blob = decodeBase64(base64Line, kPublicKeyBlobBytes);
    if (!blob) {
        setError(error, QStringLiteral("The public key is not a minisign public key (base64 of "
                                       "%1 bytes).")
                            .arg(kPublicKeyBlobBytes));
        return std::nullopt;
    }
    if (QByteArrayView(*blob).first(2) != kAlgPlain) {
        setError(error, QStringLiteral("The public key is not an Ed25519 minisign key."));
        return std::nullopt;
    }
    // The size was checked above, so bytes 2 to 9 are the key id and bytes 10 to 41 the key.
    return PublicKey{blob->mid(2, kKeyIdBytes), blob->mid(2 + kKeyIdBytes)};
}

std::optional<PublicKey> readPublicKeyFile(const QString &path, QString *error)
{
    const auto text = readSmallFile(path, QStringLiteral("public key file"), error);
    if (!text)
        return std::nullopt;
    const QList<QByteArrayView> lines = linesOf(*text);
    // The key is on the second line; lines after it are ignored.
    if (lines.size() < 2 || !lines.at(0).startsWith(kUntrustedPrefix)) {
        setError(error, QStringLiteral("%1 is not a minisign public key file.").arg(path));
        return std::nullopt;
    }
    // The reason is collected apart so that the path can be put in front of it.
    QString why;
    auto key = parsePublicKey(lines.at(1), &why);
    if (!key)
        setError(error, QStringLiteral("%1: %2").arg(path, why));
    return key;
}

std::optional<SecretKey> parseSecretKeyFileText(QByteArrayView text, QString *error)
{
    if (!detail::sodiumReady()) {
        setError(error, QStringLiteral("The cryptography library could not start."));
        return std::nullopt;
    }
    // The lines are views into text, which must outlive them; the key fields are copied out below,
    // so the returned key does not depend on it.
    const QList<QByteArrayView> lines = linesOf(text);
    if (lines.size() < 2 || !lines.at(0).startsWith(kUntrustedPrefix)) {
        setError(error, QStringLiteral("This is not a minisign secret key file."));
        return std::nullopt;
    }
    const auto blob = decodeBase64(lines.at(1), kSecretKeyBlobBytes);
    if (!blob) {
        setError(error, QStringLiteral("This is not a minisign secret key (base64 of %1 bytes).")
                            .arg(kSecretKeyBlobBytes));
        return std::nullopt;
    }
    const QByteArrayView b(*blob);
    // The tags sit at fixed places: signature algorithm at 0, key protection at 2, checksum
    // algorithm at 4.
    if (b.first(2) != kAlgPlain || b.sliced(4, 2) != kChecksumAlg) {
        setError(error, QStringLiteral("This is not an Ed25519 minisign secret key."));
        return std::nullopt;
    }
    // A password-protected key is told apart from an unknown protection so that its message can
    // say what to do instead. This must come before the fields are cut, as they are used below as
    // plain key bytes.
    if (b.sliced(2, 2) == kKdfScrypt) {
        setError(error, QStringLiteral("This secret key is protected by a password, which is not "
                                       "supported; make a key without one (hexlore-publish keygen, "
                                       "or minisign -G -W)."));
        return std::nullopt;
    }
    if (b.sliced(2, 2) != kKdfNone) {
        setError(error, QStringLiteral("This secret key uses an unknown key protection."));
        return std::nullopt;
    }
    // The fields start at 6 + 48 = 54: key id in bytes 54 to 61, key in 62 to 125, checksum in the
    // last 32, 126 to 157.
    const qsizetype at = 6 + kKdfParamBytes;
    SecretKey key{b.sliced(at, kKeyIdBytes).toByteArray(),
                  b.sliced(at + kKeyIdBytes, crypto_sign_SECRETKEYBYTES).toByteArray()};
    const QByteArray stored = b.last(kChecksumBytes).toByteArray();
    // minisign -G -W leaves the checksum zero; any other value must match.
    if (stored != QByteArray(kChecksumBytes, '\0') &&
        sodium_memcmp(stored.constData(), checksumOf(key).constData(), kChecksumBytes) != 0) {
        setError(error, QStringLiteral("This secret key is damaged (its checksum does not match)."));
        return std::nullopt;
    }
    // The second half of a libsodium secret key is its public key; a key whose
    // halves disagree would sign what nobody can verify.
    QByteArray pk(crypto_sign_PUBLICKEYBYTES, '\0');
    QByteArray sk(crypto_sign_SECRETKEYBYTES, '\0');
    // Only the first 32 bytes of key.key, the seed, are read. The pair is derived again from them,
    // and the full 64-byte result must equal the stored key, which proves that the public half
    // belongs to the seed.
    crypto_sign_seed_keypair(bytes(pk), bytes(sk), bytes(key.key));
    if (sodium_memcmp(sk.constData(), key.key.constData(), crypto_sign_SECRETKEYBYTES) != 0) {
        setError(error, QStringLiteral("This secret key is damaged (its two halves disagree)."));
        return std::nullopt;
    }
    sodium_memzero(sk.data(), sk.size());
    return key;
}

std::optional<SecretKey> readSecretKeyFile(const QString &path, QString *error)
{
    const auto text = readSmallFile(path, QStringLiteral("secret key file"), error);
    if (!text)
        return std::nullopt;
    QString why;
    auto key = parseSecretKeyFileText(*text, &why);
    if (!key)
        setError(error, QStringLiteral("%1: %2").arg(path, why));
    return key;
}

KeyPair generateKeyPair()
{
    if (!detail::sodiumReady()) {
        // Without a random source no key can be made; nothing sensible is left.
        std::abort();
    }
    KeyPair pair;
    // libsodium writes through raw pointers, so each array gets its full size before it is filled.
    pair.secretKey.keyId = QByteArray(kKeyIdBytes, '\0');
    randombytes_buf(bytes(pair.secretKey.keyId), kKeyIdBytes);
    // Both halves carry the same random id; verifySignature compares it to tell whether a
    // signature was made with the matching key.
    pair.publicKey.keyId = pair.secretKey.keyId;
    pair.publicKey.key = QByteArray(crypto_sign_PUBLICKEYBYTES, '\0');
    pair.secretKey.key = QByteArray(crypto_sign_SECRETKEYBYTES, '\0');
    crypto_sign_keypair(bytes(pair.publicKey.key), bytes(pair.secretKey.key));
    return pair;
}

PublicKey publicKeyOf(const SecretKey &secretKey)
{
    // A libsodium secret key is the 32-byte seed followed by the 32-byte public key, so the public
    // key is copied from offset 64 - 32 = 32, with no calculation.
    return PublicKey{secretKey.keyId, secretKey.key.mid(crypto_sign_SECRETKEYBYTES -
                                                        crypto_sign_PUBLICKEYBYTES)};
}

QByteArray publicKeyFileText(const PublicKey &publicKey)
{
    // Same order as parsePublicKey expects. The id in the comment line is for people; readers take
    // it from the blob.
    const QByteArray blob = kAlgPlain.toByteArray() + publicKey.keyId + publicKey.key;
    return kUntrustedPrefix.toByteArray() + "minisign public key " +
           keyIdText(publicKey.keyId).toLatin1() + '\n' + blob.toBase64() + '\n';
}

QByteArray secretKeyFileText(const SecretKey &secretKey)
{
    detail::sodiumReady();
    // The field order must match the offsets in parseSecretKeyFileText. Without a password the KDF
    // parameters have no use and stay zero, but they must be there to keep the size at 158 bytes.
    QByteArray blob = kAlgPlain.toByteArray() + kKdfNone.toByteArray() +
                      kChecksumAlg.toByteArray() + QByteArray(kKdfParamBytes, '\0') +
                      secretKey.keyId + secretKey.key + checksumOf(secretKey);
    const QByteArray text = kUntrustedPrefix.toByteArray() +
                            "minisign secret key without a password, keep it private\n" +
                            blob.toBase64() + '\n';
    // This clears the raw copy of the key; sodium_memzero is not optimised away as a plain memset
    // could be. The returned text still holds the key in base64, so the caller must keep it
    // private.
    sodium_memzero(blob.data(), blob.size());
    return text;
}

std::optional<QString> verifySignature(const PublicKey &publicKey, QByteArrayView data,
                                       QByteArrayView minisigText, QString *error)
{
    if (!detail::sodiumReady()) {
        setError(error, QStringLiteral("The cryptography library could not start."));
        return std::nullopt;
    }
    // A PublicKey can be filled in without parsePublicKey, and libsodium reads a fixed number of
    // bytes from it, so the sizes are checked again here.
    if (publicKey.keyId.size() != kKeyIdBytes ||
        publicKey.key.size() != crypto_sign_PUBLICKEYBYTES) {
        setError(error, QStringLiteral("The public key is not a minisign public key."));
        return std::nullopt;
    }
    if (minisigText.size() > kMaxSignatureBytes) {
        setError(error, QStringLiteral("The signature file is too large to be a signature."));
        return std::nullopt;
    }
    const QList<QByteArrayView> lines = linesOf(minisigText);
    // The size test comes first, so at() and begin() + 4 stay within range. Only blank lines may
    // follow the fourth.
    const bool shaped = lines.size() >= 4 && lines.at(0).startsWith(kUntrustedPrefix) &&
                        lines.at(2).startsWith(kTrustedPrefix) &&
                        std::all_of(lines.begin() + 4, lines.end(),
                                    [](QByteArrayView l) { return l.trimmed().isEmpty(); });
    // When the shape is wrong nothing is decoded, and both cases end in the same message below.
    const auto sigBlob = shaped ? decodeBase64(lines.at(1), kSignatureBlobBytes) : std::nullopt;
    const auto globalSig = shaped ? decodeBase64(lines.at(3), crypto_sign_BYTES) : std::nullopt;
    if (!sigBlob || !globalSig) {
        setError(error, QStringLiteral("The signature is not a minisign signature."));
        return std::nullopt;
    }
    const QByteArrayView alg = QByteArrayView(*sigBlob).first(2);
    if (alg != kAlgPlain && alg != kAlgPrehashed) {
        setError(error, QStringLiteral("The signature uses an unknown algorithm."));
        return std::nullopt;
    }
    // This comparison gives a clear message for the wrong key; whether the signature is genuine is
    // decided by the cryptographic check that follows.
    const QByteArray keyId = sigBlob->mid(2, kKeyIdBytes);
    if (keyId != publicKey.keyId) {
        setError(error, QStringLiteral("The signature was made with key %1, not with the expected "
                                       "key %2.")
                            .arg(keyIdText(keyId), keyIdText(publicKey.keyId)));
        return std::nullopt;
    }
    const QByteArray sig = sigBlob->mid(2 + kKeyIdBytes);
    // For "ED" the signed message is the 64-byte hash, for "Ed" the data itself. The two tags
    // differ only in case, so they must be compared exactly.
    const QByteArray signedData = alg == kAlgPrehashed ? blake2b512(data) : data.toByteArray();
    if (crypto_sign_verify_detached(bytes(sig), bytes(signedData), signedData.size(),
                                    bytes(publicKey.key)) != 0) {
        setError(error, QStringLiteral("The signature does not match the data."));
        return std::nullopt;
    }
    // Only the bytes after the prefix are signed. linesOf has already dropped a carriage return,
    // so a file with Windows line ends still verifies.
    const QByteArrayView comment = lines.at(2).sliced(kTrustedPrefix.size());
    // The second signature covers the first one plus the comment, so a comment taken from another
    // signature by the same key fails here.
    const QByteArray globalData = sig + comment.toByteArray();
    if (crypto_sign_verify_detached(bytes(*globalSig), bytes(globalData), globalData.size(),
                                    bytes(publicKey.key)) != 0) {
        setError(error, QStringLiteral("The signature's trusted comment has been changed."));
        return std::nullopt;
    }
    // Reached only after both signatures matched. The comment may be empty, so callers must tell
    // failure by nullopt, not by empty text.
    return QString::fromUtf8(comment);
}

QByteArray signData(const SecretKey &secretKey, QByteArrayView data, const QString &trustedComment,
                    const QString &untrustedComment, QString *error)
{
    // Failures return an empty array and set the error; a finished signature is never empty, as it
    // holds at least the two prefixes.
    if (!detail::sodiumReady()) {
        setError(error, QStringLiteral("The cryptography library could not start."));
        return {};
    }
    // crypto_sign_detached reads 64 key bytes whatever the array holds, so a wrong size must stop
    // here.
    if (secretKey.keyId.size() != kKeyIdBytes ||
        secretKey.key.size() != crypto_sign_SECRETKEYBYTES) {
        setError(error, QStringLiteral("The secret key is not a minisign secret key."));
        return {};
    }
    if (!isSingleLine(trustedComment) || !isSingleLine(untrustedComment)) {
        setError(error, QStringLiteral("A signature's comments must be single lines."));
        return {};
    }
    // Signing uses the prehashed form only, so libsodium signs 64 bytes however large data is, and
    // the blob below must carry the "ED" tag.
    const QByteArray hash = blake2b512(data);
    QByteArray sig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(bytes(sig), nullptr, bytes(hash), hash.size(), bytes(secretKey.key));
    // Converted once, so the bytes signed and the bytes written are the same.
    const QByteArray comment = trustedComment.toUtf8();
    // The data signature comes first, then the comment without its prefix; verifySignature
    // rebuilds exactly this order.
    const QByteArray globalData = sig + comment;
    QByteArray globalSig(crypto_sign_BYTES, '\0');
    crypto_sign_detached(bytes(globalSig), nullptr, bytes(globalData), globalData.size(),
                         bytes(secretKey.key));
    const QByteArray sigBlob = kAlgPrehashed.toByteArray() + secretKey.keyId + sig;
    // Four lines: untrusted comment, signature blob, trusted comment, global signature. The
    // untrusted comment is in neither signature, so it can be changed later without making
    // verification fail.
    return kUntrustedPrefix.toByteArray() + untrustedComment.toUtf8() + '\n' + sigBlob.toBase64() +
           '\n' + kTrustedPrefix.toByteArray() + comment + '\n' + globalSig.toBase64() + '\n';
}

} // namespace hexlore::delivery
