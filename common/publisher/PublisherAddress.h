#pragma once

#include <QString>

// Where readers send the User Information form: shown on the form itself and
// named in messages. Change it here only.
namespace hexlore::publisher {

inline const QString kName = QStringLiteral("Hexlore");
inline const QString kStreetLine = QStringLiteral("27 Quillwright Lane");
inline const QString kCityLine = QStringLiteral("Brindlecote, OR 97999");
inline const QString kEmail = QStringLiteral("info@hexlore.example");

// The captions of the two address labels, lines separated by CR LF.
inline QString PostalAddressCaption()
{
    return QStringLiteral("Please Mail This Form To:\r\n") + kName + QStringLiteral("\r\n") +
           kStreetLine + QStringLiteral("\r\n") + kCityLine;
}

inline QString EmailAddressCaption()
{
    return QStringLiteral("E-Mail Info To:\r\n") + kEmail;
}

} // namespace hexlore::publisher
