#include "core/HelpFileChoice.h"

#include "delivery/IssueIdentityModule.h"
#include "messages/Messages.h"
#include "modules/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace hexlore {

namespace {

const QString kHelpFileName = QStringLiteral("hxlr32.bch");

} // namespace

QString DownloadedHelpFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/Brindlecote/") + kHelpFileName;
}

QString ChooseHelpFile(const QString &appFolder)
{
    const QString shipped = appFolder + kHelpFileName;
    const QString downloaded = DownloadedHelpFile();
    // Most readers never download: no file, no look inside, and SQLite, which
    // the look inside needs, is never loaded.
    if (!QFileInfo(downloaded).isFile())
        return shipped;
    namespace identitymodule = delivery::identitymodule;
    const QString modulePath = QDir::toNativeSeparators(
        QDir(appFolder).absoluteFilePath(QLatin1StringView(identitymodule::kFileName)));
    const ModuleEntry entry = LoadModuleEntry(modulePath, identitymodule::kEntry);
    if (!entry.address) {
        // A file that was not looked into might not open; the issue beside
        // the launcher always does.
        ReportMessage(MessageIcon::Warning, QStringLiteral("Hexlore"),
                      QCoreApplication::translate(
                          "HelpFileChoice",
                          "The issue you downloaded, %1, cannot be checked: a part of Hexlore is "
                          "missing or damaged.\n\n%2\n\nHexlore shows the issue it came with. "
                          "Reinstall Hexlore to read the downloaded one.")
                          .arg(QDir::toNativeSeparators(downloaded), entry.error));
        return shipped;
    }
    delivery::IssueIdentity identity;
    QString error;
    const auto read = reinterpret_cast<identitymodule::Entry>(entry.address);
    if (read(downloaded, &identity, &error) &&
        identity.helpNamespace == QLatin1String(kNewsletterNamespace))
        return downloaded;
    return shipped;
}

} // namespace hexlore
