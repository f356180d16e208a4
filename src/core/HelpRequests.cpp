/*
 * Turns a help request into a command line for a separate viewer program and starts it. Both
 * public requests go through requestHelp, which differs only in whether a context number is
 * passed. It reads gHelpFile and gMainWindow at the time of the call, so both need to be set
 * before the first request.
 */
#include "core/HelpRequests.h"

#include "core/AppState.h"
#include "core/FileSystem.h"
#include "messages/Messages.h"
#include "core/ProgramStarter.h"

#include <QCoreApplication>

namespace hexlore {

namespace {

bool requestHelp(std::optional<qint32> context)
{
    const QString viewer = HelpViewerPath();
    QString error;
    if (StartProgram(viewer, HelpViewerArguments(gHelpFile, gMainWindow, context), &error))
        return true;
    // The launcher goes on: the reader can still use its other commands.
    ReportMessage(MessageIcon::Warning, QStringLiteral("Hexlore"),
                  QCoreApplication::translate("HelpRequests",
                                              "The help viewer %1 could not be started: %2.")
                      .arg(viewer, error));
    return false;
}

} // namespace

QString HelpViewerPath()
{
#ifdef Q_OS_WIN
    return AppFolder() + QStringLiteral("hexlore-help.exe");
#else
    return AppFolder() + QStringLiteral("hexlore-help");
#endif
}

QStringList HelpViewerArguments(const QString &helpFile, quintptr owner,
                                std::optional<qint32> context)
{
    // Context 12 with owner 0 gives: --owner 0 --context 12 -- file. Without a context that pair
    // is left out, so context 0 remains a real request.
    QStringList args{QStringLiteral("--owner"), QString::number(owner)};
    if (context)
        args << QStringLiteral("--context") << QString::number(*context);
    // "--" keeps a file name that starts with "-" from reading as an option.
    args << QStringLiteral("--") << helpFile;
    return args;
}

bool ShowHelpTopic(qint32 &context)
{
    return requestHelp(context);
}

bool ShowHelpFile()
{
    return requestHelp(std::nullopt);
}

} // namespace hexlore
