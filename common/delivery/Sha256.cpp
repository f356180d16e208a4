/*
 * Computes SHA-256 digests piece by piece through one OpenSSL context per object. The constructor
 * starts the digest, add() feeds it, and result() finishes a copy, which hex() and fileHex() build
 * on. OpenSSL failures in the constructor and result() are thrown as std::bad_alloc; fileHex()
 * reports read failures as nullopt.
 */
#include "Sha256.h"

#include <QFile>

#include <openssl/evp.h>

#include <new>

namespace hexlore::delivery {

struct Sha256::Context
{
    EVP_MD_CTX *md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : m_context(std::make_unique<Context>())
{
    if (!m_context->md || EVP_DigestInit_ex(m_context->md, EVP_sha256(), nullptr) != 1)
        throw std::bad_alloc();
}

Sha256::~Sha256() = default;
// A moved-from object has no context left: it may only be assigned to or destroyed.
Sha256::Sha256(Sha256 &&) noexcept = default;
Sha256 &Sha256::operator=(Sha256 &&) noexcept = default;

void Sha256::add(QByteArrayView data)
{
    EVP_DigestUpdate(m_context->md, data.data(), size_t(data.size()));
}

QByteArray Sha256::result() const
{
    // Finishing consumes the state; finish a copy so the hash can go on.
    Context copy;
    QByteArray digest(32, '\0');
    unsigned int length = 0;
    if (!copy.md || EVP_MD_CTX_copy_ex(copy.md, m_context->md) != 1
        || EVP_DigestFinal_ex(copy.md, reinterpret_cast<unsigned char *>(digest.data()), &length) != 1
        || length != 32)
        throw std::bad_alloc();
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
    // Left uninitialised because only the n bytes just read are hashed. A 150000-byte file
    // typically arrives as 65536, 65536 and 18928 bytes, then 0 ends the loop.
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
