#include "Sha256.h"

#include "Sodium.h"

#include <QFile>

#include <sodium.h>

#include <cstring>

namespace hexlore::delivery {

namespace {

crypto_hash_sha256_state *stateOf(unsigned char *buffer)
{
    return reinterpret_cast<crypto_hash_sha256_state *>(buffer);
}

} // namespace

Sha256::Sha256()
{
    static_assert(sizeof(crypto_hash_sha256_state) <= sizeof(m_state));
    static_assert(alignof(crypto_hash_sha256_state) <= 16);
    // The hash itself needs no random source, but keep libsodium's rule of
    // starting it first.
    detail::sodiumReady();
    crypto_hash_sha256_init(stateOf(m_state));
}

void Sha256::add(QByteArrayView data)
{
    crypto_hash_sha256_update(stateOf(m_state), reinterpret_cast<const unsigned char *>(data.data()),
                              data.size());
}

QByteArray Sha256::result() const
{
    // Finishing consumes the state; finish a copy so the hash can go on.
    crypto_hash_sha256_state copy;
    std::memcpy(&copy, m_state, sizeof copy);
    QByteArray digest(crypto_hash_sha256_BYTES, '\0');
    crypto_hash_sha256_final(&copy, reinterpret_cast<unsigned char *>(digest.data()));
    return digest;
}

QByteArray Sha256::hex() const
{
    return result().toHex();
}

std::optional<QByteArray> Sha256::fileHex(const QString &path, QString *error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString());
        return std::nullopt;
    }
    Sha256 hash;
    QByteArray buffer(1 << 16, Qt::Uninitialized);
    for (;;) {
        const qint64 n = file.read(buffer.data(), buffer.size());
        if (n < 0) {
            if (error)
                *error = QStringLiteral("Cannot read %1: %2.").arg(path, file.errorString());
            return std::nullopt;
        }
        if (n == 0)
            break;
        hash.add(QByteArrayView(buffer.constData(), n));
    }
    return hash.hex();
}

} // namespace hexlore::delivery
