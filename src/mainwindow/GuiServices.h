#pragma once

namespace hexlore {

// Connects the core to the window system: failures the core reports appear
// as message boxes over the active window, and the program gets its icon.
void InstallGuiServices();

} // namespace hexlore
