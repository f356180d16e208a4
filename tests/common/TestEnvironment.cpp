/*
 * Gives a test process its own set of XDG user folders under one temporary root, which is made on
 * the first call and reused afterwards.
 */
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace hexlore::test {

namespace {
QTemporaryDir *root = nullptr;
}

QString isolateUserDirs()
{
    // A second call leaves the environment alone and returns the same path.
    if (root)
        return root->path();
    root = new QTemporaryDir(QDir::tempPath() + QStringLiteral("/hexlore-test-XXXXXX"));
    const QString base = root->path();
    const struct {
        const char *var;
        const char *dir;
    } dirs[] = {{"XDG_CONFIG_HOME", "config"},
                {"XDG_CACHE_HOME", "cache"},
                {"XDG_DATA_HOME", "data"},
                {"XDG_RUNTIME_DIR", "runtime"}};
    for (const auto &d : dirs) {
        // Each folder is made before its variable points to it, for example "/cache" under the
        // root for XDG_CACHE_HOME.
        const QString path = base + QLatin1Char('/') + QLatin1String(d.dir);
        QDir().mkpath(path);
        qputenv(d.var, QFile::encodeName(path));
    }
    // The runtime folder must be private, or Qt warns on every start.
    QFile::setPermissions(base + QStringLiteral("/runtime"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return base;
}

QString userDirsRoot()
{
    return root ? root->path() : QString();
}

} // namespace hexlore::test
