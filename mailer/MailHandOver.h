#pragma once

#include <QByteArray>
#include <QString>

namespace hexlore::mailer {

struct HandOverResult
{
    bool handedOver = false;
    // Why not, for the reader; empty when handed over.
    QString reason;
};

// Gives a mailto: URI to the desktop's mail program through xdg-email (found
// on PATH), started directly with the URI as its one argument: no shell.
//
// The URI is given whole rather than as --subject and --body: xdg-email
// builds a URI from those through the shell's echo and a locale-dependent
// iconv, which cuts the text at a backslash sequence such as "\c", drops the
// final empty lines and, outside a UTF-8 locale, everything from the first
// non-ASCII character. A URI it only passes on.
//
// Waits for xdg-email to say whether it worked: missing, or ending with any
// status but 0 (3: no program found to open the message, 4: that program
// failed), means no mail program is set up. Some mail programs keep
// xdg-email waiting until they close; one still running after a while has
// opened the message, and is left running.
HandOverResult HandOverToMailProgram(const QByteArray &mailtoUri);

} // namespace hexlore::mailer
