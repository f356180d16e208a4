#include "DisplayAvailable.h"

#include <cstdlib>
#include <string>

namespace hexlore::mailer {

namespace {

bool isSet(const char *name)
{
    const char *value = std::getenv(name);
    return value && *value;
}

} // namespace

DisplayKind AvailableDisplay()
{
    // QT_QPA_PLATFORM may list fall-backs ("wayland;xcb") and carry options
    // ("xcb:option"); the first name decides what Qt tries first.
    const char *requested = std::getenv("QT_QPA_PLATFORM");
    std::string platform = requested ? requested : "";
    platform = platform.substr(0, platform.find_first_of(";:"));
    if (platform == "offscreen" || platform == "minimal" || platform == "minimalegl")
        return DisplayKind::Headless;
    const bool x11 = isSet("DISPLAY");
    const bool wayland = isSet("WAYLAND_DISPLAY");
    bool usable = x11 || wayland;
    if (platform == "xcb")
        usable = x11;
    else if (platform.rfind("wayland", 0) == 0)
        usable = wayland;
    return usable ? DisplayKind::Visible : DisplayKind::None;
}

} // namespace hexlore::mailer
