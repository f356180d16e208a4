#include "core/EndProgram.h"

#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QVariant>
#include <cstdio>
#include <cstdlib>

namespace hexlore {

void EndProgram(int exitCode)
{
    SettingsStore::instance().syncAll();
    // On X11, deleting the application object destroys every window without
    // close events and runs the platform teardown, whose SAVE_TARGETS handover
    // lets a clipboard manager keep what was copied. Unwinding back to main()
    // instead would run the code after the call, and crashes from inside
    // nested modal loops. Elsewhere there is no such handover, and tearing
    // down a Wayland connection from inside its own event dispatch corrupts
    // the heap, so the process just ends.
    if (QCoreApplication::instance() &&
        QCoreApplication::instance()->property("platformName").toString() == QLatin1String("xcb"))
        delete QCoreApplication::instance();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

} // namespace hexlore
