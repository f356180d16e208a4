#pragma once

#include <QtGlobal>

namespace hexlore {

// Blocks the calling (GUI) thread: the windows neither repaint nor respond
// meanwhile, which is intended. The milliseconds are computed in 16 bits as
// the program always has; a value above 32 overflows and is reported as a
// run-time error that ends the program.
void WaitSeconds(qint16 &seconds);

} // namespace hexlore
