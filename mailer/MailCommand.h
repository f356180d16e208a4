#pragma once

namespace hexlore::mailer {

// The two ways the launcher starts the mail program: "Hexlore E-Mail" with no
// argument, "E-Mail Now!" with USER INFO (after putting the User Info block on
// the clipboard). Anything else is a usage error.
enum class MailCommand { NewMessage, UserInfo, Usage };

// USER INFO may come as two arguments (how the launcher starts it) or as one
// ("USER INFO" quoted in a shell): the words joined by single blanks count.
// Exact case, as every comparison outside the launcher's own command line.
MailCommand ParseMailCommand(int argc, const char *const *argv);

// The usage text, with the program's name.
const char *UsageText();

} // namespace hexlore::mailer
