/*
 * Turns an issue stamp into one line of text and back, for numbers from 1 to 999999999 and valid
 * dates with four-digit years.
 */
#include "IssueStamp.h"

#include <QRegularExpression>

namespace hexlore::delivery {

QString formatStamp(const IssueStamp &stamp)
{
    return QStringLiteral("hexlore volume=%1 number=%2 date=%3")
        .arg(stamp.volume)
        .arg(stamp.number)
        .arg(stamp.date.toString(Qt::ISODate));
}

std::optional<IssueStamp> parseStamp(const QString &trustedComment)
{
    static const QRegularExpression shape(
        QStringLiteral("^hexlore volume=([1-9][0-9]{0,8}) number=([1-9][0-9]{0,8}) "
                       "date=([0-9]{4}-[0-9]{2}-[0-9]{2})$"));
    const auto match = shape.match(trustedComment);
    if (!match.hasMatch())
        return std::nullopt;
    // Nine digits fit an int. The pattern lets 2026-02-30 through, but fromString makes it an
    // invalid date, refused below.
    IssueStamp stamp{match.captured(1).toInt(), match.captured(2).toInt(),
                     QDate::fromString(match.captured(3), Qt::ISODate)};
    if (!stamp.date.isValid())
        return std::nullopt;
    return stamp;
}

} // namespace hexlore::delivery
