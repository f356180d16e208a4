#pragma once

namespace hexlore {

// Reading the system's font configuration is the longest single step of a
// start, and the first caption waits for it. These start it on a worker
// thread before the application object is made, and wait for it before the
// first window is built, so both run side by side.
//
// Waiting is only for speed: the configuration is read once either way, as
// fontconfig is safe to use from any thread. Nothing may start a child
// process in between: a child forked while the worker holds an allocator
// lock can hang before it runs its program.
void StartFontConfigWarmUp();
void WaitForFontConfig();

} // namespace hexlore
