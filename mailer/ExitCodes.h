#pragma once

// What zozediza-32.exe tells whoever started it. The launcher does not look
// (it never waits for its companions); scripts and tests do.
namespace hexlore::mailer {

// The reader's mail program has the new message.
constexpr int kExitHandedOver = 0;
// The command line is not one of the two the launcher uses.
constexpr int kExitUsage = 2;
// Started with USER INFO, but the clipboard holds no User Info block.
constexpr int kExitNoUserInfo = 3;
// No mail program could be reached (xdg-email missing or failing).
constexpr int kExitNoMailProgram = 4;

} // namespace hexlore::mailer
