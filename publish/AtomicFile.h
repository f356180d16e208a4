#pragma once

#include <QByteArray>
#include <QString>

// Writing into a folder so that a crash at any moment leaves either the old
// state or the new one: every file is written under a temporary name in the
// same folder, flushed to the disk, and only then renamed over its final name
// (rename() within one file system is atomic); the folder itself is flushed
// after the rename, so the new name survives a power cut too.
namespace hexlore::publish::atomic {

// Writes bytes to path as described; mode is the new file's permission bits.
// false + error on failure, with the temporary file removed.
bool writeFile(const QString &path, const QByteArray &bytes, unsigned mode, QString *error);

// Like writeFile, but never replaces an existing file (link(), not rename()):
// false + error, and *existed set, when path is already there.
bool createFile(const QString &path, const QByteArray &bytes, unsigned mode, bool *existed,
                QString *error);

// Copies the file at source to path as writeFile does, hashing the bytes on
// the way: *sha256Hex and *length describe exactly what was written.
bool copyFile(const QString &source, const QString &path, unsigned mode, QByteArray *sha256Hex,
              qint64 *length, QString *error);

// Makes path a symbolic link to target, replacing whatever link is there in
// one step (a new link under a temporary name, renamed over the old one).
bool replaceSymlink(const QString &path, const QString &target, QString *error);

// Flushes a folder's entries (after a rename into it).
bool syncFolder(const QString &folder, QString *error);

} // namespace hexlore::publish::atomic
