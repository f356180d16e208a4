/*
 * Composes what the reader is told for each kind of failure, with the wording passed through Qt's
 * translation except for the usage text.
 */
#include "MailMessages.h"

#include "MailCommand.h"
#include "publisher/PublisherAddress.h"

#include <QCoreApplication>

namespace hexlore::mailer {

namespace {

QString tr(const char *text)
{
    // Needs no application object: without one, translate() returns the source text.
    return QCoreApplication::translate("MailMessages", text);
}

QString title()
{
    return tr("Hexlore E-Mail");
}

} // namespace

MailMessage NoUserInfoMessage()
{
    return {title(),
            tr("The clipboard does not hold your User Info, so no message was opened.\n\n"
               "Open the User Information form in Hexlore, fill it in and click "
               "\"E-Mail Now!\" there: it puts your User Info on the clipboard and "
               "then opens the message for you.")};
}

MailMessage NoMailProgramMessage(const QString &reason, bool userInfoOnClipboard)
{
    // The reason is filled in before the next part is appended, so the later arg() cannot touch a
    // "%1" inside it. The full stop is added here, so a reason comes without one.
    QString text = tr("Your mail program could not be opened: %1.\n\n").arg(reason);
    if (userInfoOnClipboard)
        text += tr("Your User Info is on the clipboard. Paste it into a new message to "
                   "%1 in any mail program or web mail, and send it from there.")
                    .arg(publisher::kEmail);
    else
        text += tr("You can write to Hexlore at %1 from any mail program or web mail.")
                    .arg(publisher::kEmail);
    return {title(), text};
}

MailMessage UsageMessage()
{
    return {title(), QString::fromUtf8(UsageText())};
}

} // namespace hexlore::mailer
