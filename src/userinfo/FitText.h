#pragma once

#include <QString>

class QFont;
class QWidget;

// The form's captions were drawn for a narrow bitmap font; the platform's
// sans-serif is often wider. Rather than move anything, a caption that would
// not fit its control is set in a horizontally narrowed version of the same
// font, just enough to fit.
namespace hexlore {

// What a control shows: its caption with access-key marks removed ("&&" -> "&")
// for buttons, check boxes and frames, its text for labels, its text or, when
// empty, its placeholder for boxes.
QString ShownText(const QWidget &control);

// Width in logical pixels of the widest line of the control's shown text in
// the given font.
int ShownTextWidth(const QWidget &control, const QFont &font);

// Room for that text inside the control as it is sized now.
int TextRoom(const QWidget &control);

// Narrows the control's font (stretch only, never below 70 %) until its shown
// text fits; leaves the font alone when it fits already.
void NarrowFontToFit(QWidget &control);

} // namespace hexlore
