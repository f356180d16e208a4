/*
 * Maps the arguments to a command by comparing one joined string.
 */
#include "MailCommand.h"

#include <string>

namespace hexlore::mailer {

MailCommand ParseMailCommand(int argc, const char *const *argv)
{
    if (argc <= 1)
        return MailCommand::NewMessage;
    std::string words;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            words += ' ';
        words += argv[i];
    }
    // "USER" "INFO" and "USER INFO" both give the same string here. An empty third argument leaves
    // a trailing blank, so that start counts as Usage.
    return words == "USER INFO" ? MailCommand::UserInfo : MailCommand::Usage;
}

const char *UsageText()
{
    return "Usage: zozediza-32.exe [USER INFO]\n"
           "Opens a new message to Hexlore in your mail program.\n"
           "  (no argument)  an empty message\n"
           "  USER INFO      the User Info block on the clipboard as the message\n"
           "Hexlore's User Information form starts it for you (\"E-Mail Now!\").";
}

} // namespace hexlore::mailer
