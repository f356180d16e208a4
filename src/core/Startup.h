#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace hexlore {

enum class StartAction {
    EndAtOnce,    // "SUB": open nothing
    UserInfoOnly, // "USER": the User Information form alone
    MainWindow,   // anything else
};

struct StartDecision {
    QString commandArg;
    StartAction action;
};

// The text the program was given: the arguments after the program's name,
// joined by single blanks (so `hexlore /USER INFO` reads as "/USER INFO").
QString CommandLineText(const QStringList &arguments);

// Strips exactly one leading character, whatever it is, and decides which
// window to open. Comparisons ignore case and look at the whole text.
StartDecision DecideStart(const QString &commandLineText);

struct StartHooks {
    std::function<void()> showMainWindow;
    std::function<void()> showUserInfo;
};

// Stores gCommandArg and opens the chosen window. Returns false when nothing
// was opened, so the caller ends the program instead of entering the event loop.
bool Main(const QString &commandLineText, const StartHooks &hooks);

} // namespace hexlore
