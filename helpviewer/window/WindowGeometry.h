#pragma once

#include "store/ViewerStore.h"

class PaneTabs;
class QAction;
class QMainWindow;
class QSplitter;

// Where the viewer's window goes and how it is split, from what the store
// kept: in logical pixels, so the same share of the screen at any scale;
// never off every screen; only the size on Wayland, where clients do not
// place their windows.
namespace WindowGeometry {

void restore(const ViewerStore::WindowState &stored, QMainWindow *window, QSplitter *splitter,
             PaneTabs *panes, QAction *showPanes);
ViewerStore::WindowState capture(const QMainWindow *window, const QSplitter *splitter,
                                 const PaneTabs *panes);

} // namespace WindowGeometry
