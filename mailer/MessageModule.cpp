#include "MessageModule.h"

#include "DisplayAvailable.h"
#include "MailMessages.h"
#include "appfolder/ExecutableFolder.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace hexlore::mailer {

namespace {

constexpr char kMessageModule[] = "libhexlore-mail-messages.so";
constexpr char kMessageEntry[] = "hexlore_mail_show_message";

void showMessageBox(const QByteArray &title, const QByteArray &text, const char *argv0)
{
    const std::string module = hexlore::ExecutableFolder(argv0) + '/' + kMessageModule;
    void *messages = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!messages) {
        std::fprintf(stderr, "zozediza-32.exe: cannot show the message: %s\n", dlerror());
        return;
    }
    using Entry = int (*)(const char *, const char *, const char *);
    const auto entry = reinterpret_cast<Entry>(dlsym(messages, kMessageEntry));
    if (!entry) {
        std::fprintf(stderr, "zozediza-32.exe: %s shows no messages: %s\n", module.c_str(),
                     dlerror());
        return;
    }
    entry(argv0, title.constData(), text.constData());
}

} // namespace

void ShowMailMessage(const MailMessage &message, const char *argv0, int exitCode)
{
    const QByteArray text = message.text.toUtf8();
    std::fprintf(stderr, "zozediza-32.exe: %s\n", text.constData());
    std::fflush(stderr);
    if (AvailableDisplay() == DisplayKind::Visible)
        showMessageBox(message.title.toUtf8(), text, argv0);
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

} // namespace hexlore::mailer
