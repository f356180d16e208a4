#pragma once

#include <QApplication>
#include <QColor>
#include <QPalette>

// The colours the User Information form was designed with. The two system
// colours follow the desktop's palette: the background of text areas and the
// text drawn on it.
namespace hexlore::colours {

// &H00C0C0C0&
inline QColor LightGrey()
{
    return QColor(0xC0, 0xC0, 0xC0);
}
// &H00FFFFFF&, the data-entry boxes and the form while it is printed.
inline QColor White()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
// Colours 1 and 15 of the classic 16-colour palette, Label11 after printing.
inline QColor DarkBlue()
{
    return QColor(0, 0, 0x80);
}
inline QColor BrightWhite()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
// &H80000005&
inline QColor SystemWindowBackground()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Base);
}
// &H80000008&
inline QColor SystemWindowText()
{
    return QApplication::palette().color(QPalette::Active, QPalette::Text);
}

} // namespace hexlore::colours
