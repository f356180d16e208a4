#pragma once

#include "handover/HelpRequest.h"

#include <QString>
#include <QStringList>

// The viewer's command line:
//   hexlore-help [--owner ID] [--context N] [--] FILE
// Parsed before any application object exists, so that --help and mistakes
// are answered even where no display is available.
struct CommandLine {
    enum class Action {
        Show,      // request holds what to show
        ShowUsage, // --help: print message to stdout, succeed
        Fail       // bad arguments: print message to stderr, fail
    };

    Action action = Action::Fail;
    HelpRequest request;
    QString message;

    // arguments include the program name, as in argv.
    static CommandLine parse(const QStringList &arguments);
};
