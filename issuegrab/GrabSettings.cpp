#include "GrabSettings.h"

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace hexlore::issuegrab {

namespace {

// The launcher's names in the same store (its SettingKeys.h).
const QString kApp = QStringLiteral("Brindlecote\\Hexlore");
const QString kSectionSettings = QStringLiteral("Settings");
const QString kSectionDownload = QStringLiteral("Download");

} // namespace

Source ReadSource()
{
    Source source;
    const QString feed = GetSetting(kApp, kSectionDownload, QStringLiteral("Feed")).trimmed();
    source.feed = QUrl(feed.isEmpty() ? QString::fromLatin1(kDefaultFeed) : feed);
    const QString key = GetSetting(kApp, kSectionDownload, QStringLiteral("PublicKey")).trimmed();
    source.publicKey = key.isEmpty() ? QString::fromLatin1(kDefaultPublicKey) : key;
    return source;
}

QString DataFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Brindlecote");
}

QString InstalledIssuePath()
{
    return DataFolder() + QLatin1Char('/') + QLatin1String(kHelpFileName);
}

QString ShippedIssuePath()
{
    return QCoreApplication::applicationDirPath() + QLatin1Char('/') +
           QLatin1String(kHelpFileName);
}

bool MarkNewIssue(std::optional<int> messageTopic)
{
    QList<QPair<QString, QString>> values{{QStringLiteral("ReadNewIssue"), QStringLiteral("0")}};
    if (messageTopic)
        values.append({QStringLiteral("NewMessage"), QString::number(*messageTopic)});
    return SaveSettings(kApp, kSectionSettings, values);
}

bool MarkIssueRead()
{
    return SaveSetting(kApp, kSectionSettings, QStringLiteral("ReadNewIssue"), QStringLiteral("1"));
}

} // namespace hexlore::issuegrab
