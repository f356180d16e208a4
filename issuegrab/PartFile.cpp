#include "PartFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

namespace hexlore::issuegrab {

namespace {

QString partPrefix(const QString &target)
{
    return QFileInfo(target).fileName() + QStringLiteral(".part-");
}

} // namespace

QString PartFilePath(const QString &target, const QString &sha256Hex)
{
    return QFileInfo(target).absolutePath() + QLatin1Char('/') + partPrefix(target) +
           sha256Hex.left(16).toLower();
}

void RemoveOtherParts(const QString &target, const QString &keep)
{
    const QFileInfo info(target);
    QDir folder(info.absolutePath());
    const QStringList parts =
        folder.entryList({partPrefix(target) + QLatin1Char('*')}, QDir::Files | QDir::Hidden);
    for (const QString &name : parts) {
        const QString path = folder.absoluteFilePath(name);
        if (QFileInfo(path).absoluteFilePath() != QFileInfo(keep).absoluteFilePath())
            QFile::remove(path);
    }
}

bool RangeContinues(const QByteArray &contentRange, qint64 offset, qint64 length)
{
    static const QRegularExpression form(
        QStringLiteral("^\\s*bytes\\s+(\\d{1,18})-(\\d{1,18})/(\\d{1,18})\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = form.match(QString::fromLatin1(contentRange));
    if (!match.hasMatch())
        return false;
    return match.captured(1).toLongLong() == offset &&
           match.captured(2).toLongLong() == length - 1 && match.captured(3).toLongLong() == length;
}

} // namespace hexlore::issuegrab
