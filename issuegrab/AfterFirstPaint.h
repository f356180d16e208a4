#pragma once

#include <QObject>
#include <functional>

class QWidget;

namespace hexlore::issuegrab {

// Runs work once the window has painted for the first time: the network and
// TLS set-up and the cryptography wait until the reader sees the window.
void AfterFirstPaint(QWidget *window, std::function<void()> work);

} // namespace hexlore::issuegrab
