#pragma once

#include <QByteArray>
#include <QString>

// The partial download: where it lives and when the server's answer may
// continue it.
namespace hexlore::issuegrab {

// Beside the target (same folder, so the finished file is renamed into place,
// never copied), named after the SHA-256 so that a part of another
// issue is never continued with this one's bytes.
QString PartFilePath(const QString &target, const QString &sha256Hex);

// Removes the parts of other issues left beside the target; keeps keep.
void RemoveOtherParts(const QString &target, const QString &keep);

// True when a Content-Range header says "bytes OFFSET-(LENGTH-1)/LENGTH": the
// rest of exactly the file the part began, and nothing else.
bool RangeContinues(const QByteArray &contentRange, qint64 offset, qint64 length);

} // namespace hexlore::issuegrab
