#pragma once

#include <QString>
#include <functional>

// Messages: how code without windows tells the user about a failure. The
// window layer installs a reporter that shows a message box; tests install
// one that records. Without one, reports go to standard error.
namespace hexlore {

enum class MessageIcon { Warning, Critical };

using MessageReporter =
    std::function<void(MessageIcon icon, const QString &title, const QString &text)>;

void SetMessageReporter(MessageReporter reporter);

void ReportMessage(MessageIcon icon, const QString &title, const QString &text);

} // namespace hexlore
