#include "MessageModule.h"

#include "DisplayAvailable.h"
#include "MailMessages.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace hexlore::mailer {

namespace {

constexpr char kMessageModule[] = "libhexlore-mail-messages.so";
constexpr char kMessageEntry[] = "hexlore_mail_show_message";

std::string executableFolder(const char *argv0)
{
    char path[PATH_MAX];
    if (!realpath("/proc/self/exe", path) && !realpath(argv0, path))
        return ".";
    std::string folder = path;
    return folder.substr(0, folder.rfind('/'));
}

} // namespace

void ShowMailMessage(const MailMessage &message, const char *argv0)
{
    const QByteArray title = message.title.toUtf8();
    const QByteArray text = message.text.toUtf8();
    std::fprintf(stderr, "zozediza-32.exe: %s\n", text.constData());
    std::fflush(stderr);
    if (AvailableDisplay() != DisplayKind::Visible)
        return;

    const std::string module = executableFolder(argv0) + '/' + kMessageModule;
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

} // namespace hexlore::mailer
