#pragma once

#include "Failure.h"

#include <QString>

// The two halves of the program and how they talk. The window half starts
// at once and links only Qt Widgets; the download half (network, TLS,
// signatures, the settings store) lives in the module
// libhexlore-issuegrab-net.so beside the executable, loaded and run on a
// thread of its own (GrabThread.h), so that neither waits for the other.
// They meet through these two interfaces, which need no symbol of either
// side: only virtual calls cross. The run calls its view from its own
// thread; GrabThread carries the calls over to the window's.
namespace hexlore::issuegrab {

// What the download half shows (implemented by the window).
class GrabView
{
public:
    virtual ~GrabView() = default;
    virtual void showFound(int volume, int number, qint64 bytes) = 0;
    virtual void showProgress(qint64 received, qint64 total, double bytesPerSecond) = 0;
    virtual void showInstalled(int volume, int number) = 0;
    virtual void showLatest(int volume, int number) = 0;
    virtual void showFailure(const Failure &failure) = 0;
    virtual void showNote(const QString &text) = 0;
};

// What the window asks of the download half.
class GrabRun
{
public:
    virtual ~GrabRun() = default;
    virtual void start() = 0;
    // Stops at once; the part downloaded so far stays.
    virtual void cancel() = 0;
    // Starts the viewer on the new issue; false (after a note) when it cannot.
    virtual bool readNow() = 0;
};

} // namespace hexlore::issuegrab

// The module's one entry point: a run that reports to view.
extern "C" {
using HexloreGrabCreate = hexlore::issuegrab::GrabRun *(*)(hexlore::issuegrab::GrabView *view);
}
inline constexpr char kGrabModuleName[] = "libhexlore-issuegrab-net.so";
inline constexpr char kGrabCreateSymbol[] = "hexlore_issuegrab_create";
