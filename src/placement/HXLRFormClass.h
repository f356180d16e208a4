#pragma once

#include <QRect>
#include <QString>
#include <optional>

class QWidget;

namespace hexlore {

// Stores a window's place and size in the settings store when it closes and
// puts them back when it loads. Values are in twips, under the window's
// caption in section "Window Metrics" of the program's title. A window whose
// "Tag" property is "W" is never stored or restored; "E" is stored but never
// restored.
//
// Left and Top are the outer (framed) position, Width and Height the client
// size, so a restore gives back exactly what was saved.
class HXLRFormClass
{
public:
    HXLRFormClass();

    void LoadWindowPosition(QWidget &frmIn);
    void SaveWindowPosition(QWidget &frmIn);

    // The stored rectangle in twips for a caption, when it is complete, fits
    // 16 bits and has a size; nothing otherwise (the window stays as designed).
    std::optional<QRect> StoredPlacement(const QString &caption) const;

    QString appTitle() const { return AppTitle; }

private:
    // Captured once, when the object is made.
    QString AppTitle;
};

// The program's one placement object, made on first use.
HXLRFormClass &gPlacement();

// True when a rectangle in pixels overlaps any screen the desktop has now.
bool IsOnSomeScreen(const QRect &pixels);

} // namespace hexlore
