/*
 * Reads the feed address and public key from the shared settings store with built-in values to
 * fall back on, derives the paths of the downloaded and the shipped issue, and writes the flags
 * that tell the launcher about an install or a reading. No values are kept here between calls.
 */
#include "GrabSettings.h"

#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace hexlore::issuegrab {

namespace {

// The launcher's names in the same store (its SettingKeys.h).
const QString kApp(keys::kAppPublisher);
const QString kSectionSettings(keys::kSectionSettings);
const QString kSectionDownload(keys::kSectionDownload);

} // namespace

Source ReadSource()
{
    Source source;
    // An entry holding only blanks trims to empty and so counts as unset, which selects the
    // built-in feed.
    const QString feed = GetSetting(kApp, kSectionDownload, QString(keys::kFeed)).trimmed();
    source.feed = QUrl(feed.isEmpty() ? QString::fromLatin1(kDefaultFeed) : feed);
    const QString key = GetSetting(kApp, kSectionDownload, QString(keys::kPublicKey)).trimmed();
    source.publicKey = key.isEmpty() ? QString::fromLatin1(kDefaultPublicKey) : key;
    return source;
}

QString DataFolder()
{
    // The generic location carries no application name, so the folder stays the same whichever
    // executable asks.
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
    QList<QPair<QString, QString>> values{{QString(keys::kReadNewIssue), QStringLiteral("0")}};
    // Without a topic no kNewMessage entry is passed on; only the unread flag is.
    if (messageTopic)
        values.append({QString(keys::kNewMessage), QString::number(*messageTopic)});
    return SaveSettings(kApp, kSectionSettings, values);
}

bool MarkIssueRead()
{
    return SaveSetting(kApp, kSectionSettings, QString(keys::kReadNewIssue), QStringLiteral("1"));
}

} // namespace hexlore::issuegrab
