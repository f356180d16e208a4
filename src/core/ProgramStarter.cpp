/*
 * Checks the program file first, so that common failures get a precise reason, then launches it
 * detached. Later failures take their text from QProcess.
 */
#include "core/ProgramStarter.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>

namespace hexlore {

namespace {
QString tr(const char *text)
{
    return QCoreApplication::translate("ProgramStarter", text);
}
} // namespace

bool StartProgram(const QString &program, const QStringList &arguments, QString *error)
{
    const QFileInfo info(program);
    QString reason;
    if (!info.exists())
        reason = tr("the file does not exist");
    else if (!info.isFile())
        reason = tr("it is not a file");
    else if (!info.isExecutable())
        reason = tr("the file is not executable");
    if (reason.isEmpty()) {
        QProcess process;
        // An absolute path keeps a bare name from being searched for in PATH.
        process.setProgram(info.absoluteFilePath());
        process.setArguments(arguments);
        // The detached program gets an empty input instead of sharing the launcher's terminal.
        process.setStandardInputFile(QProcess::nullDevice());
        if (process.startDetached())
            return true;
        reason = process.errorString();
        if (reason.isEmpty())
            reason = tr("the system refused to start it");
    }
    if (error)
        *error = reason;
    return false;
}

} // namespace hexlore
