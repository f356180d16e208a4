/*
 * Finds out which issue the reader has, checks a downloaded file against the issue that was
 * promised, and puts it in place of the old one. CheckIssueFile() has to pass before
 * InstallIssue() is called, since the latter does not look inside the file. Both return a Failure
 * whose text is ready for the reader.
 */
#include "Installer.h"

#include "GrabSettings.h"
#include "delivery/IssueIdentity.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace hexlore::issuegrab {

namespace {

// Free functions have no QObject::tr, so the texts are looked up under a fixed context.
QString tr(const char *text)
{
    return QCoreApplication::translate("Installer", text);
}

// A file that is absent, unreadable or from another publication gives no issue, and the caller is
// not told which.
std::optional<IssueNumber> newsletterIssue(const QString &path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QString error;
    const auto identity = delivery::readIssueIdentity(path, &error);
    if (!identity || identity->helpNamespace != QLatin1String(kNewsletterNamespace))
        return std::nullopt;
    return IssueNumber{identity->volume, identity->number};
}

// A rename changes the folder's entries rather than the file, so it is the folder that is synced.
bool syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

Failure diskFailure(const QString &folder, const QString &reason)
{
    return Failed(kExitDisk, tr("The new issue cannot be put into %1: %2. The issue you have "
                                "is unchanged; make the folder writable, then try again.")
                                 .arg(folder, reason));
}

} // namespace

std::optional<IssueNumber> CurrentIssue()
{
    // The shipped copy counts only if there is no downloaded file that reads as the newsletter.
    if (auto downloaded = newsletterIssue(InstalledIssuePath()))
        return downloaded;
    return newsletterIssue(ShippedIssuePath());
}

Failure CheckIssueFile(const QString &path, IssueNumber expected, const QString &name,
                       const QString &host)
{
    QString error;
    const auto identity = delivery::readIssueIdentity(path, &error);
    QString why;
    // The first mismatch decides the text. The null test must stay first, as the later branches
    // read through identity.
    if (!identity)
        why = tr("It is not a help file (%1).").arg(error);
    else if (identity->helpNamespace != QLatin1String(kNewsletterNamespace))
        why = tr("It is not the Hexlore newsletter.");
    else if (IssueNumber{identity->volume, identity->number} != expected)
        why = tr("It holds Volume %1, Number %2.").arg(identity->volume).arg(identity->number);
    else if (!identity->hasFirstPage)
        why = tr("It has no first page.");
    if (why.isEmpty())
        return NoFailure();
    // Removed so that the next start does not take up the same rejected bytes as its part.
    QFile::remove(path);
    return Failed(kExitNotSigned, tr("%1 from %2 is not signed by Hexlore; nothing was "
                                     "installed. %3")
                                      .arg(name, host, why));
}

Failure InstallIssue(const QString &partPath, const QString &target)
{
    const QString folder = QFileInfo(target).absolutePath();
    const QByteArray targetName = QFile::encodeName(target);
    const QByteArray backupName = QFile::encodeName(target + QStringLiteral(".previous"));
    // A backup left by a start that was killed here is of an issue that is
    // still, or again, in place.
    ::unlink(backupName.constData());
    // A hard link keeps the old issue under both names, so the target is never absent meanwhile.
    // ENOENT is accepted because a first install has nothing to back up.
    if (::link(targetName.constData(), backupName.constData()) != 0 && errno != ENOENT)
        return diskFailure(folder, QString::fromLocal8Bit(std::strerror(errno)));
    // Replaces the target in one step, which works only when both paths are on the same
    // filesystem.
    if (::rename(QFile::encodeName(partPath).constData(), targetName.constData()) != 0) {
        // Kept aside because the unlink below may overwrite errno.
        const int error = errno;
        ::unlink(backupName.constData());
        return diskFailure(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
    // The rename must reach the disk before the backup goes.
    syncFolder(folder);
    ::unlink(backupName.constData());
    return NoFailure();
}

} // namespace hexlore::issuegrab
