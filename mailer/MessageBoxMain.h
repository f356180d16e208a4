#pragma once

#include <QtGlobal>

// The entry point of the module libhexlore-mail-messages; MessageModule.cpp
// looks it up by this name. Makes the QApplication (none may exist), shows a
// warning message box with the UTF-8 title and text and an OK button, and
// returns once the reader has closed it: 0, or 1 when the platform shows
// nothing (offscreen), where a box would wait for ever unseen. The
// application object is left in place: the caller ends the process at once
// (_Exit), without a teardown.
extern "C" Q_DECL_EXPORT int hexlore_mail_show_message(const char *argv0, const char *title,
                                                       const char *text);
