#pragma once

#include <QString>
#include <functional>

// How the core tells the user about a failure. The core has no windows: the
// window layer installs a reporter that shows a message box; tests install
// one that records. Without one, reports go to standard error.
namespace hexlore {

enum class MessageIcon { Warning, Critical };

using MessageReporter =
    std::function<void(MessageIcon icon, const QString &title, const QString &text)>;

void SetMessageReporter(MessageReporter reporter);

void ReportMessage(MessageIcon icon, const QString &title, const QString &text);

// Shows the classic run-time error report ("Run-time error 'N':", a blank
// line, the error's text) under the program's title and ends the program.
[[noreturn]] void RunTimeError(int number, const QString &text);

} // namespace hexlore
