/*
 * Puts files and symbolic links into a folder under temporary names and gives them their final
 * names in one step. writeFile, createFile and copyFile share writeVia, which takes two callbacks:
 * one fills the open descriptor, the other moves the finished temporary file to its name. The
 * order is fixed: fill, fsync, close, commit, then syncFolder. System errors travel through errno,
 * so it is saved before a cleanup call can overwrite it.
 */
#include "AtomicFile.h"

#include "delivery/Sha256.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace hexlore::publish::atomic {

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

// Returns false in every case, so a caller can report and leave in one return statement; error may
// be null, and then the text is dropped.
bool fail(QString *error, const QString &what, const QString &path, int code)
{
    if (error)
        *error = QStringLiteral("cannot %1 %2: %3").arg(what, path, systemError(code));
    return false;
}

// write() may take fewer bytes than offered, so the loop moves on by n until size reaches 0: if 60
// of 100 bytes are taken, the next call offers 40. An interrupted call is retried, and empty input
// succeeds without a write.
bool writeAll(int fd, const char *data, qint64 size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size_t(size));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}

// A fresh temporary file beside path, with the given mode from the start (a
// secret key is never readable by others, not even for a moment).
int openTemporary(const QString &path, unsigned mode, QByteArray *tempPath)
{
    *tempPath = QFile::encodeName(path) + ".tmp-XXXXXX";
    const int fd = ::mkstemp(tempPath->data());
    // mkstemp() creates the file with mode 0600; fchmod() then sets the exact mode, which the
    // umask does not reduce.
    if (fd >= 0 && ::fchmod(fd, mode) != 0) {
        const int saved = errno;
        ::close(fd);
        ::unlink(tempPath->constData());
        errno = saved;
        return -1;
    }
    return fd;
}

// Writes through `fill`, flushes, then hands the temporary name to `commit`.
bool writeVia(const QString &path, unsigned mode, const std::function<bool(int, QString *)> &fill,
              const std::function<int(const char *)> &commit, QString *error)
{
    QByteArray temp;
    const int fd = openTemporary(path, mode, &temp);
    if (fd < 0)
        return fail(error, QStringLiteral("create a file beside"), path, errno);
    QString fillError;
    bool ok = fill(fd, &fillError);
    // Means something only when fill failed; taken here because fsync() and close() may change
    // errno.
    int code = errno;
    // The data must reach the disk before commit gives it the final name, or a crash could leave
    // that name on an incomplete file.
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        code = errno;
    }
    // close() runs whether or not fill worked, but its error counts only if nothing failed
    // earlier, so the first cause is the one reported.
    if (::close(fd) != 0 && ok) {
        ok = false;
        code = errno;
    }
    if (ok && commit(temp.constData()) != 0) {
        ok = false;
        code = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        // A failure that errno does not describe, such as a read error in copyFile, brings its own
        // text.
        if (!fillError.isEmpty()) {
            if (error)
                *error = fillError;
            return false;
        }
        return fail(error, QStringLiteral("write"), path, code);
    }
    return syncFolder(QFileInfo(path).absolutePath(), error);
}

} // namespace

bool writeFile(const QString &path, const QByteArray &bytes, unsigned mode, QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    return writeVia(
        path, mode,
        [&](int fd, QString *) { return writeAll(fd, bytes.constData(), bytes.size()); },
        [&](const char *temp) { return ::rename(temp, target.constData()); }, error);
}

bool createFile(const QString &path, const QByteArray &bytes, unsigned mode, bool *existed,
                QString *error)
{
    const QByteArray target = QFile::encodeName(path);
    *existed = false;
    const bool ok = writeVia(
        path, mode,
        [&](int fd, QString *) { return writeAll(fd, bytes.constData(), bytes.size()); },
        [&](const char *temp) {
            // link() refuses an existing name, where rename() would replace it.
            const int r = ::link(temp, target.constData());
            const int saved = errno;
            // After a successful link() the file has two names, so the temporary one goes here; on
            // failure writeVia removes it.
            if (r == 0)
                ::unlink(temp);
            else if (saved == EEXIST)
                *existed = true;
            errno = saved;
            return r;
        },
        error);
    return ok;
}

bool copyFile(const QString &source, const QString &path, unsigned mode, QByteArray *sha256Hex,
              qint64 *length, QString *error)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
        return false;
    }
    const QByteArray target = QFile::encodeName(path);
    return writeVia(
        path, mode,
        [&](int fd, QString *fillError) {
            delivery::Sha256 hash;
            qint64 total = 0;
            QByteArray buffer(1 << 16, Qt::Uninitialized);
            // With full reads, a source of 150000 bytes comes in as 65536, 65536 and 18928 bytes;
            // the next read returns 0 and ends the loop.
            for (;;) {
                const qint64 n = in.read(buffer.data(), buffer.size());
                if (n < 0) {
                    *fillError = QStringLiteral("cannot read %1: %2").arg(source, in.errorString());
                    return false;
                }
                if (n == 0)
                    break;
                if (!writeAll(fd, buffer.constData(), n))
                    return false;
                hash.add(QByteArrayView(buffer.constData(), n));
                total += n;
            }
            *sha256Hex = hash.hex();
            *length = total;
            return true;
        },
        [&](const char *temp) { return ::rename(temp, target.constData()); }, error);
}

bool replaceSymlink(const QString &path, const QString &target, QString *error)
{
    const QByteArray link = QFile::encodeName(path);
    // A name no other run uses at the same time (the site is locked, but a
    // crashed run may have left its own behind).
    const QByteArray temp = link + ".tmp-" + QByteArray::number(::getpid());
    ::unlink(temp.constData());
    if (::symlink(QFile::encodeName(target).constData(), temp.constData()) != 0)
        return fail(error, QStringLiteral("create a link beside"), path, errno);
    // rename() replaces the link itself and does not follow it, so what the old link pointed to
    // stays untouched.
    if (::rename(temp.constData(), link.constData()) != 0) {
        const int code = errno;
        ::unlink(temp.constData());
        return fail(error, QStringLiteral("replace"), path, code);
    }
    return syncFolder(QFileInfo(path).absolutePath(), error);
}

bool syncFolder(const QString &folder, QString *error)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return fail(error, QStringLiteral("open the folder"), folder, errno);
    const bool ok = ::fsync(fd) == 0;
    const int code = errno;
    ::close(fd);
    return ok || fail(error, QStringLiteral("flush the folder"), folder, code);
}

} // namespace hexlore::publish::atomic
