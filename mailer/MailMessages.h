#pragma once

#include <QString>

namespace hexlore::mailer {

// A failure as the reader is told about it: a message box's title and text.
struct MailMessage
{
    QString title;
    QString text;
};

// Started with USER INFO, the clipboard holds no User Info block: what to do.
MailMessage NoUserInfoMessage();

// No mail program could be reached (reason says why): where to write instead;
// with the User Info block, that it waits on the clipboard to be pasted.
MailMessage NoMailProgramMessage(const QString &reason, bool userInfoOnClipboard);

// Any command line but the two the launcher uses.
MailMessage UsageMessage();

} // namespace hexlore::mailer
