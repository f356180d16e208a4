#pragma once

namespace hexlore::mailer {

// What a Qt GUI application would find here, judged from the environment
// before one is made (Qt ends the process when its platform cannot start).
enum class DisplayKind {
    Visible,  // an X11 or Wayland display the reader sees
    Headless, // a platform without a screen (offscreen, minimal): nothing shows
    None,     // no display at all
};

DisplayKind AvailableDisplay();

} // namespace hexlore::mailer
