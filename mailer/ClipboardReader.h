#pragma once

#include <QString>

namespace hexlore::mailer {

// The clipboard's text, as a program that pastes it gets it; empty when it
// holds no text. Needs the QGuiApplication.
//
// Under X11 Qt asks the owner (here the launcher, which has just put the User
// Info block there) and waits for its answer, so one call does it. Under
// Wayland the compositor offers the clipboard only when a window of ours has
// the keyboard focus: a FocusWindow is shown until the offer arrives.
//
// Qt gives up on an owner that answers late (5 s under X11, 1 s under Wayland)
// and returns nothing; a busy launcher is asked again before the clipboard
// counts as holding no text.
QString ReadClipboardText();

} // namespace hexlore::mailer
