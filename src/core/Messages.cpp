/*
 * Sends each report to the installed reporter, or to standard error while there is none.
 */
#include "core/Messages.h"

#include "core/EndProgram.h"
#include "core/SettingKeys.h"

#include <cstdio>

namespace hexlore {

namespace {
MessageReporter &reporter()
{
    // Built on first use, so it exists even if a reporter is installed during static
    // initialisation.
    static MessageReporter instance;
    return instance;
}
} // namespace

void SetMessageReporter(MessageReporter r)
{
    reporter() = std::move(r);
}

void ReportMessage(MessageIcon icon, const QString &title, const QString &text)
{
    // An empty std::function tests false; calling it would throw.
    if (reporter()) {
        reporter()(icon, title, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

void RunTimeError(int number, const QString &text)
{
    // Under the program's title, whatever the process was named.
    ReportMessage(MessageIcon::Critical, QString(keys::kAppTitle),
                  QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(text));
    // Comes last because it does not return.
    EndProgram(1);
}

} // namespace hexlore
