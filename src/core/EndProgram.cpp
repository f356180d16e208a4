#include "core/EndProgram.h"

#include "core/SettingsStore.h"

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

namespace hexlore {

void EndProgram(int exitCode)
{
    SettingsStore::instance().syncAll();
    // Deleting the application object destroys every window without close
    // events and runs the platform teardown (on X11 the SAVE_TARGETS handover
    // of the clipboard). Unwinding back to main() instead would run the code
    // after the call, and crashes from inside nested modal loops.
    delete QCoreApplication::instance();
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
}

} // namespace hexlore
