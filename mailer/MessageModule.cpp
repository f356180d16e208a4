/*
 * Writes the failure to standard error first, then tries a message box from a module loaded at run
 * time, and ends the process with the given code even if the box could not be shown.
 */
#include "MessageModule.h"

#include "DisplayAvailable.h"
#include "MailMessages.h"
#include "appfolder/ExecutableFolder.h"
#include "modules/ModuleLoader.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace hexlore::mailer {

namespace {

constexpr char kMessageModule[] = "libhexlore-mail-messages.so";
constexpr char kMessageEntry[] = "hexlore_mail_show_message";

void showMessageBox(const QByteArray &title, const QByteArray &text, const char *argv0)
{
    const std::string module = hexlore::ExecutableFolder(argv0) + '/' + kMessageModule;
    const ModuleEntry loaded = LoadModuleEntry(QString::fromStdString(module), kMessageEntry);
    if (!loaded.address) {
        std::fprintf(stderr, "zozediza-32.exe: cannot show the message: %s\n",
                     qPrintable(loaded.error));
        return;
    }
    using Entry = int (*)(const char *, const char *, const char *);
    // The cast must match the signature the module exports, since nothing checks it. Both byte
    // arrays outlive the call, which lasts until the box is closed.
    reinterpret_cast<Entry>(loaded.address)(argv0, title.constData(), text.constData());
}

} // namespace

void ShowMailMessage(const MailMessage &message, const char *argv0, int exitCode)
{
    const QByteArray text = message.text.toUtf8();
    std::fprintf(stderr, "zozediza-32.exe: %s\n", text.constData());
    std::fflush(stderr);
    if (AvailableDisplay() == DisplayKind::Visible)
        showMessageBox(message.title.toUtf8(), text, argv0);
    // _Exit() runs no destructors or exit handlers, and buffered output could be lost without
    // these flushes.
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

} // namespace hexlore::mailer
