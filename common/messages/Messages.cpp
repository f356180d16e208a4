/*
 * Passes each message to one process-wide reporter, or to standard error while none is set.
 */
#include "messages/Messages.h"

#include <cstdio>

namespace hexlore {

namespace {
MessageReporter &reporter()
{
    // Built on first use, so other static initialisers can already use it.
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
    if (reporter()) {
        reporter()(icon, title, text);
        return;
    }
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

} // namespace hexlore
