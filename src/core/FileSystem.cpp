#include "core/FileSystem.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace hexlore {

QString WithTrailingSeparator(const QString &folder)
{
    const QChar sep = QLatin1Char('/');
    return folder.endsWith(sep) ? folder : folder + sep;
}

QString AppFolder()
{
    return WithTrailingSeparator(QCoreApplication::applicationDirPath());
}

bool FileExists(const QString &path)
{
    if (path.isEmpty() || path.contains(QChar(0)))
        return false;
    const QFileInfo info(path);
    const QString name = info.fileName();
    if (name.isEmpty())
        return false;
    const QDir dir = info.dir();
    if (!dir.exists())
        return false;
    // Files only, hidden ones excluded: the same entries a plain listing shows.
    // Names compare exactly, as every name in the program does: QDir's name
    // filters ignore case unless told otherwise.
    const QStringList hits = dir.entryList(
        QStringList{name}, QDir::Files | QDir::NoDotAndDotDot | QDir::CaseSensitive, QDir::Name);
    return !hits.isEmpty() && !hits.constFirst().isEmpty();
}

} // namespace hexlore
