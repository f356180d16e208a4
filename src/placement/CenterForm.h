#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace hexlore {

// Top-left corner, in twips, that centres a form of the given size on a screen
// of the given size (both in twips): the difference rounded halves to even,
// then halved towards zero. Computed in 32 bits, so very large screens work.
QPoint CenteredPosition(QSize screenTwips, QSize formTwips);

// Moves a normal (neither minimised nor maximised) window to the middle of the
// primary screen, keeping its size. A shown window is centred with its frame,
// as far as the window manager has told its size yet.
void CenterForm(QWidget &frm);

} // namespace hexlore
