#pragma once

#include <QRasterWindow>

namespace hexlore::mailer {

// A one-pixel, transparent, frameless window. A Wayland compositor offers the
// clipboard only to a client whose window has the keyboard focus, so a
// program without windows never sees it; showing this one for the moment of
// reading is the least a reader can notice (wl-paste does the same).
class FocusWindow : public QRasterWindow
{
public:
    FocusWindow();

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hexlore::mailer
