#include "Site.h"

#include "AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace hexlore::publish {

namespace {

const QString kFeedName = QStringLiteral("feed.xml");
const QString kSignatureName = QStringLiteral("feed.xml.minisig");
const QString kFeedsFolder = QStringLiteral("feeds");
const QString kCurrent = QStringLiteral("current");

std::optional<QByteArray> readWhole(const QString &path, QString *error)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(path, f.errorString());
        return std::nullopt;
    }
    // A feed is small (the reader refuses a large one anyway).
    const QByteArray bytes = f.read(delivery::kMaxFeedBytes + 1);
    if (bytes.size() > delivery::kMaxFeedBytes) {
        if (error)
            *error = QStringLiteral("%1 is too large to be a feed").arg(path);
        return std::nullopt;
    }
    return bytes;
}

QString releaseFolderName(int volume, int number)
{
    return QStringLiteral("v%1n%2").arg(volume).arg(number);
}

} // namespace

Site::Site(const QString &folder) : m_folder(QDir(folder).absolutePath()) {}

QString Site::path(const QString &name) const
{
    return m_folder + QLatin1Char('/') + name;
}

QString Site::issueFileName(int volume, int number)
{
    return QStringLiteral("hexlore-v%1n%2.bch").arg(volume).arg(number);
}

std::optional<Site::Current> Site::readCurrent(QString *error) const
{
    const QString currentFolder = path(kFeedsFolder + QLatin1Char('/') + kCurrent);
    const QString folder = QFileInfo(currentFolder + QLatin1Char('/') + kFeedName).exists()
                               ? currentFolder
                               : m_folder;
    const QString feedPath = folder + QLatin1Char('/') + kFeedName;
    Current current;
    current.feedPath = feedPath;
    if (!QFileInfo(feedPath).exists())
        return current;
    const auto feed = readWhole(feedPath, error);
    if (!feed)
        return std::nullopt;
    const QString signaturePath = folder + QLatin1Char('/') + kSignatureName;
    if (!QFileInfo(signaturePath).exists()) {
        if (error)
            *error = QStringLiteral("%1 has no signature beside it (%2)").arg(feedPath, kSignatureName);
        return std::nullopt;
    }
    const auto signature = readWhole(signaturePath, error);
    if (!signature)
        return std::nullopt;
    current.feed = *feed;
    current.signature = *signature;
    return current;
}

bool Site::publish(int volume, int number, const QByteArray &feed, const QByteArray &signature,
                   QString *error)
{
    const QString feeds = path(kFeedsFolder);
    const QString name = releaseFolderName(volume, number);
    const QString release = feeds + QLatin1Char('/') + name;
    const QString currentLink = feeds + QLatin1Char('/') + kCurrent;
    const QString previous = QFileInfo(currentLink).isSymLink()
                                 ? QFileInfo(QFileInfo(currentLink).symLinkTarget()).fileName()
                                 : QString();
    // A folder of this name that `current` does not point at is what a crashed
    // run left: the issue is newer than the current one. Start it afresh.
    if (name != previous && QFileInfo(release).exists() && !QDir(release).removeRecursively()) {
        if (error)
            *error = QStringLiteral("cannot remove the unfinished %1").arg(release);
        return false;
    }
    if (!QDir().mkpath(release)) {
        if (error)
            *error = QStringLiteral("cannot create the folder %1").arg(release);
        return false;
    }
    if (!atomic::writeFile(release + QLatin1Char('/') + kFeedName, feed, 0644, error) ||
        !atomic::writeFile(release + QLatin1Char('/') + kSignatureName, signature, 0644, error) ||
        !atomic::syncFolder(feeds, error))
        return false;

    // The switch.
    if (!atomic::replaceSymlink(currentLink, name, error))
        return false;

    // Each top-level link is replaced by an identical one in a single step, so
    // this also mends a site whose links were lost, and turns the plain files
    // of a site made otherwise into links (the signature first).
    for (const QString &file : {kSignatureName, kFeedName}) {
        if (!atomic::replaceSymlink(path(file), kFeedsFolder + QLatin1Char('/') + kCurrent +
                                                    QLatin1Char('/') + file,
                                    error))
            return false;
    }

    // Older release folders go; the one just replaced stays for a reader who
    // is reading it at this moment.
    static const QRegularExpression releaseName(QStringLiteral("^v[0-9]+n[0-9]+$"));
    const QStringList folders = QDir(feeds).entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks);
    for (const QString &folder : folders) {
        if (folder != name && folder != previous && releaseName.match(folder).hasMatch())
            QDir(feeds + QLatin1Char('/') + folder).removeRecursively();
    }
    return true;
}

} // namespace hexlore::publish
