/*
 * Reduces the command line to one decision, stores its argument for the rest of the program and
 * calls the matching window hook. Main returns true when a hook was called.
 */
#include "core/Startup.h"

#include "core/AppState.h"

namespace hexlore {

QString CommandLineText(const QStringList &arguments)
{
    return arguments.mid(1).join(QLatin1Char(' '));
}

StartDecision DecideStart(const QString &commandLineText)
{
    // The first character is dropped unseen: "/SUB" becomes "SUB" and ends at once, while a bare
    // "SUB" becomes "UB" and opens the main window.
    StartDecision decision{commandLineText.mid(1), StartAction::MainWindow};
    if (decision.commandArg.compare(QLatin1String("SUB"), Qt::CaseInsensitive) == 0)
        decision.action = StartAction::EndAtOnce;
    else if (decision.commandArg.compare(QLatin1String("USER"), Qt::CaseInsensitive) == 0)
        decision.action = StartAction::UserInfoOnly;
    return decision;
}

bool Main(const QString &commandLineText, const StartHooks &hooks)
{
    const StartDecision decision = DecideStart(commandLineText);
    // Set before any hook runs, so the windows can read it.
    gCommandArg = decision.commandArg;
    switch (decision.action) {
    case StartAction::EndAtOnce:
        return false;
    case StartAction::UserInfoOnly:
        if (!hooks.showUserInfo)
            return false;
        hooks.showUserInfo();
        return true;
    case StartAction::MainWindow:
        hooks.showMainWindow();
        return true;
    }
    return false;
}

} // namespace hexlore
