#pragma once

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <optional>

// What the viewer remembers between starts, read and written through the
// launcher's settings store (see ViewerKeys.h). Values from the file may be
// anything: each is checked here and left out when it makes no sense.
namespace viewersettings {

struct WindowState
{
    std::optional<QPoint> position; // the frame's top left, logical pixels
    std::optional<QSize> size;      // the window's inside
    bool maximized = false;
    QList<int> split;               // the panes' and the page's widths
    QString pane;                   // the name of the pane shown
};

WindowState loadWindow();
void saveWindow(const WindowState &state);

// The zoom in per cent, unchecked (ZoomController keeps it in range); none
// when nothing usable is stored.
std::optional<int> loadZoom();
void saveZoom(int percent);

// The place last read in the help file with this namespace: the page's
// path within it, with "#anchor" when there is one.
QString lastTopic(const QString &ns);
void saveLastTopic(const QString &ns, const QString &path);

} // namespace viewersettings
