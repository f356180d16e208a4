#include "core/HelpFileChoice.h"

#include "delivery/IssueIdentity.h"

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
    const QString downloaded = DownloadedHelpFile();
    // Most readers never download: no file, no look inside.
    if (QFileInfo(downloaded).isFile()) {
        QString error;
        const auto identity = delivery::readIssueIdentity(downloaded, &error);
        if (identity && identity->helpNamespace == QLatin1String(kNewsletterNamespace))
            return downloaded;
    }
    return appFolder + kHelpFileName;
}

} // namespace hexlore
