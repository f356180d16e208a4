/*
 * Reports a command's bad arguments with its synopsis and hands back the UsageError status to
 * return.
 */
#include "Command.h"

#include "ExitCode.h"

namespace hexlore::publish {

int Command::usageError(QTextStream &err, const QString &problem) const
{
    err << "hexlore-publish " << name() << ": " << problem << "\n"
        << "usage: hexlore-publish " << synopsis() << "\n";
    return UsageError;
}

} // namespace hexlore::publish
