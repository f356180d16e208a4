#pragma once

namespace hexlore::mailer {

struct MailMessage;

// Tells the reader about a failure: always on standard error, and in a
// message box (waiting until it is closed) when a display is there. The box
// comes from the module libhexlore-mail-messages beside the executable, which
// links Qt Widgets; this program loads it only here, so a start that ends
// well never pays for Widgets. No QGuiApplication may exist when it is
// called: the module makes the QApplication that message boxes need.
// Ends the process with exitCode once the reader has seen the message,
// without the teardown of the application object the box needed.
[[noreturn]] void ShowMailMessage(const MailMessage &message, const char *argv0, int exitCode);

} // namespace hexlore::mailer
