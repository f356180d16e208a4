#pragma once

namespace hexlore {

// Ends the whole program at once: the settings reach the disk, no window's
// close or unload handler runs, and nothing after the call executes. The
// application object is torn down first so that the platform can hand the
// clipboard to a clipboard manager; then the process exits.
[[noreturn]] void EndProgram(int exitCode = 0);

} // namespace hexlore
