#pragma once

#include <QString>
#include <QtGlobal>

// Program-wide state, alive for the whole run.
namespace hexlore {

// The command-line text less its first character; set once by Main().
extern QString gCommandArg;
// Full path of the newsletter help file; set when the main window loads.
extern QString gHelpFile;
// Native id of the main window, handed to the help viewer as its owner;
// zero until the main window has loaded.
extern quintptr gMainWindow;

} // namespace hexlore
