#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <memory>
#include <optional>

// SHA-256 fed piece by piece, so a download is hashed as its bytes arrive and
// a file is never read into memory whole. OpenSSL's libcrypto does the work:
// it uses the processor's SHA instructions, several times quicker than a
// portable implementation on a 50 MB issue; Qt's TLS already loads it.
namespace hexlore::delivery {

class Sha256
{
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256 &&) noexcept;
    Sha256 &operator=(Sha256 &&) noexcept;
    Sha256(const Sha256 &) = delete;
    Sha256 &operator=(const Sha256 &) = delete;

    void add(QByteArrayView data);
    // The digest of everything added so far (32 bytes, or 64 lower-case hex
    // digits). Adding more afterwards goes on from where it was.
    QByteArray result() const;
    QByteArray hex() const;

    // A whole file, read in pieces; nullopt + error when it cannot be read.
    static std::optional<QByteArray> fileHex(const QString &path, QString *error);

private:
    struct Context;
    std::unique_ptr<Context> m_context;
};

} // namespace hexlore::delivery
