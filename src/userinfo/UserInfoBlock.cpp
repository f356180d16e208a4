#include "userinfo/UserInfoBlock.h"

#include <QStringList>

namespace hexlore {

QString CheckedTagList(const QList<CheckedTag> &boxes)
{
    QString list;
    for (const CheckedTag &box : boxes) {
        if (box.checked)
            list += box.tag + QLatin1Char('/');
    }
    return list;
}

QString BuildUserInfoBlock(const UserInfoValues &v)
{
    const QStringList lines{
        QString(),
        QStringLiteral("=BEGIN") + QString(32, QLatin1Char('=')),
        QStringLiteral("COMPANY:") + v.company,
        QStringLiteral("FIRSTNAME:") + v.firstName,
        QStringLiteral("LASTNAME:") + v.lastName,
        QStringLiteral("ADDRESS:") + v.address,
        QStringLiteral("CITY:") + v.city,
        QStringLiteral("STATE:") + v.state,
        QStringLiteral("ZIPCODE:") + v.zip,
        QStringLiteral("COUNTRY:") + v.country,
        QStringLiteral("PHONE:") + v.dayPhone,
        QStringLiteral("FAX:") + v.faxPhone,
        QStringLiteral("E-MAIL:") + v.email,
        QStringLiteral("E-MailList:") + QString::number(v.mailList ? 1 : 0),
        QStringLiteral("VBVerUsed:") + CheckedTagList(v.vbVersions),
        QStringLiteral("OSVerUsed:") + CheckedTagList(v.operatingSystems),
        QStringLiteral("VBPROGRAMS:") + v.vbPrograms,
        QStringLiteral("SUGGESTIONS:") + v.suggestions,
        QStringLiteral("=END") + QString(34, QLatin1Char('=')),
        QString(),
    };
    // Twenty lines, each ended by CR LF: the block starts with one CR LF
    // (the empty first line) and ends with two (the END ruler's and the empty
    // last line's).
    QString block;
    for (const QString &line : lines)
        block += line + QStringLiteral("\r\n");
    return block;
}

} // namespace hexlore
