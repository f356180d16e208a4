// hexlore-publish keygen DIR: a new key pair in minisign's formats. The secret
// key has no password (as minisign -G -W writes it): a release is often run by
// a script, and the file's mode (0600, set before a byte is written) is its
// protection. The manual page says so.
#include "Keygen.h"

#include "AtomicFile.h"
#include "ExitCode.h"

#include "delivery/Minisign.h"

#include <QDir>
#include <QFileInfo>

namespace hexlore::publish {

namespace {
const QString kPublicName = QStringLiteral("hexlore.pub");
const QString kSecretName = QStringLiteral("hexlore.key");
} // namespace

QString Keygen::summary() const
{
    return QStringLiteral("make a key pair (hexlore.pub, hexlore.key) in DIR");
}

QString Keygen::synopsis() const
{
    return QStringLiteral("keygen DIR");
}

int Keygen::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    if (arguments.size() != 1 || arguments.first().startsWith(QLatin1Char('-')))
        return usageError(err, QStringLiteral("give one folder"));
    const QString dir = arguments.first();
    if (!QDir().mkpath(dir)) {
        err << "hexlore-publish keygen: cannot create the folder " << dir << "\n";
        return CannotWrite;
    }
    const QString publicPath = QDir(dir).filePath(kPublicName);
    const QString secretPath = QDir(dir).filePath(kSecretName);
    for (const QString &path : {publicPath, secretPath}) {
        if (QFileInfo(path).exists() || QFileInfo(path).isSymLink()) {
            err << "hexlore-publish keygen: " << path
                << " already exists; a key is never overwritten. Move it away first.\n";
            return WouldOverwrite;
        }
    }

    const delivery::KeyPair pair = delivery::generateKeyPair();
    QString error;
    bool existed = false;
    // The secret half first: a public key without its secret would be useless.
    for (const auto &[path, text, mode] :
         {std::tuple{secretPath, delivery::secretKeyFileText(pair.secretKey), 0600u},
          std::tuple{publicPath, delivery::publicKeyFileText(pair.publicKey), 0644u}}) {
        if (!atomic::createFile(path, text, mode, &existed, &error)) {
            err << "hexlore-publish keygen: " << error << "\n";
            return existed ? WouldOverwrite : CannotWrite;
        }
    }
    const QByteArray line = delivery::publicKeyFileText(pair.publicKey).split('\n').at(1);
    out << "Key " << delivery::keyIdText(pair.publicKey.keyId) << "\n"
        << "Public key:  " << publicPath << "\n"
        << "Secret key:  " << secretPath << " (no password; readable by you alone)\n"
        << "For the readers' [Download] PublicKey setting: " << QString::fromLatin1(line) << "\n";
    return Ok;
}

} // namespace hexlore::publish
