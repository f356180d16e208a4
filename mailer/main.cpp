// zozediza-32.exe: the companion mail program that Hexlore starts from
// "Hexlore E-Mail" (no argument) and from the User Information form's
// "E-Mail Now!" (USER INFO, after putting the User Info block on the
// clipboard). It opens a new message to the publisher in the reader's own
// mail program and ends; see ExitCodes.h for what it reports.
//
// The usual start reads the clipboard (USER INFO only) and hands a mailto:
// URI to xdg-email, with nothing more than a QGuiApplication for the
// clipboard. The application object is gone before the hand-over, so the
// process keeps no connection to the display while it waits for xdg-email's
// answer, and a failure's message box can make the QApplication it needs.
#include "ClipboardReader.h"
#include "DisplayAvailable.h"
#include "ExitCodes.h"
#include "MailCommand.h"
#include "MailHandOver.h"
#include "MailMessages.h"
#include "MailtoUri.h"
#include "MessageModule.h"
#include "UserInfoText.h"
#include "publisher/PublisherAddress.h"

#include <QGuiApplication>
#include <csignal>
#include <memory>

namespace {

using namespace hexlore::mailer;

int sendMessage(const QString &subject, const QString &body, bool userInfo, const char *argv0)
{
    const HandOverResult result =
        HandOverToMailProgram(MailtoUri(hexlore::publisher::kEmail, subject, body));
    if (result.handedOver)
        return kExitHandedOver;
    ShowMailMessage(NoMailProgramMessage(result.reason, userInfo), argv0, kExitNoMailProgram);
}

QString readClipboard(const char *argv0)
{
    // Qt's own options stay out of it: the words on the command line are ours.
    int argc = 1;
    char *argv[] = {const_cast<char *>(argv0), nullptr};
    const auto app = std::make_unique<QGuiApplication>(argc, argv);
    return ReadClipboardText();
}

} // namespace

int main(int argc, char *argv[])
{
    // xdg-email's status is the answer: a SIGCHLD ignored by whoever started
    // us would have it reaped before it could be read.
    std::signal(SIGCHLD, SIG_DFL);
    const char *argv0 = argv[0];

    switch (ParseMailCommand(argc, argv)) {
    case MailCommand::NewMessage:
        return sendMessage(QStringLiteral("Hexlore"), QString(), false, argv0);
    case MailCommand::Usage:
        ShowMailMessage(UsageMessage(), argv0, kExitUsage);
    case MailCommand::UserInfo:
        break;
    }

    // Without a display no clipboard can be read, and Qt would end the
    // process trying.
    const QString text = AvailableDisplay() != DisplayKind::None ? readClipboard(argv0) : QString();
    if (!HoldsUserInfoBlock(text)) {
        ShowMailMessage(NoUserInfoMessage(), argv0, kExitNoUserInfo);
    }
    return sendMessage(QStringLiteral("Hexlore User Info"), text, true, argv0);
}
