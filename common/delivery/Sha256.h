#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// SHA-256 fed piece by piece, so a download is hashed as its bytes arrive and
// a file is never read into memory whole.
namespace hexlore::delivery {

class Sha256
{
public:
    Sha256();
    void add(QByteArrayView data);
    // The digest of everything added so far (32 bytes, or 64 lower-case hex
    // digits). Adding more afterwards goes on from where it was.
    QByteArray result() const;
    QByteArray hex() const;

    // A whole file, read in pieces; nullopt + error when it cannot be read.
    static std::optional<QByteArray> fileHex(const QString &path, QString *error);

private:
    // libsodium's crypto_hash_sha256_state, kept opaque so that users of this
    // header need not see libsodium's (checked in Sha256.cpp).
    alignas(16) unsigned char m_state[128];
};

} // namespace hexlore::delivery
