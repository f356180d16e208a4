#pragma once

#include <QLatin1StringView>

// Every name the viewer uses in the settings store, in one place. The viewer
// keeps its state through the launcher's store, in a file of its own:
// $XDG_CONFIG_HOME/Brindlecote/hexlore-help.conf on Linux.
namespace hexlore::viewerkeys {

inline constexpr QLatin1StringView kApp{"Brindlecote\\hexlore-help"};

// Window geometry, panes' split, shown pane, zoom.
inline constexpr QLatin1StringView kSectionWindow{"Window"};
// Last topic read, one key per help file's namespace.
inline constexpr QLatin1StringView kSectionLastTopics{"LastTopics"};
// The reader's bookmarks.
inline constexpr QLatin1StringView kSectionBookmarks{"Bookmarks"};
// The topics seen, one key per help file's namespace.
inline constexpr QLatin1StringView kSectionSeenTopics{"SeenTopics"};

} // namespace hexlore::viewerkeys
