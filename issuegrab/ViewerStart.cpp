#include "ViewerStart.h"

#include "GrabSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace hexlore::issuegrab {

bool StartViewerOnNewIssue(QString *error)
{
    const QString viewer = QCoreApplication::applicationDirPath() + QStringLiteral("/hexlore-help");
    QProcess process;
    process.setProgram(viewer);
    // "--" keeps a path that starts with "-" from reading as an option.
    process.setArguments({QStringLiteral("--context"), QString::number(kFirstPageTopic),
                          QStringLiteral("--"), InstalledIssuePath()});
    if (process.startDetached())
        return true;
    *error = QCoreApplication::translate("ViewerStart", "The help viewer %1 could not be started: %2.")
                 .arg(viewer, process.errorString());
    return false;
}

} // namespace hexlore::issuegrab
