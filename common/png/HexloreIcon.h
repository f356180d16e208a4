#pragma once

#include <QIcon>

namespace hexlore {

// The Hexlore icon, at 32 and 64 pixels, for a program's windows: decoded
// with DecodePng, so that no image plugin is loaded for it. The pictures
// are built into this library.
QIcon HexloreIcon();

} // namespace hexlore
