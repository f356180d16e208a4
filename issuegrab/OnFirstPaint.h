#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace hexlore::issuegrab {

// Runs work as the window's first paint begins. The work is only to start a
// thread: loading libraries and opening connections on the window's other
// core while the window is being built slows its first frame, and once the
// frame is under way they no longer do. A window that is never painted
// (hidden, minimised at once) gets the work done after two seconds.
void OnFirstPaint(QWidget *window, std::function<void()> work);

} // namespace hexlore::issuegrab
