/*
 * Fits a saved window state to the screens present now, and reads that state back from a live
 * window. restore() settles the size first, because the title bar check, the centring and the
 * default split all depend on it. capture() writes the word hidden for invisible panes and
 * restore() tests for it, so the two must change together.
 */
#include "window/WindowGeometry.h"

#include "panes/PaneTabs.h"

#include <QAction>
#include <QGuiApplication>
#include <QMainWindow>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>

#include <algorithm>

namespace WindowGeometry {

void restore(const ViewerStore::WindowState &stored, QMainWindow *window, QSplitter *splitter,
             PaneTabs *panes, QAction *showPanes)
{
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    // The default may take nine tenths of the free area: on 1024 by 768 it comes to 922 by 680.
    const QSize size = stored.size
                               ? stored.size->boundedTo(available.size()).expandedTo(QSize(320, 240))
                               : QSize(960, 680).boundedTo(available.size() * 9 / 10);
    window->resize(size);

    const bool placeable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (stored.position && placeable) {
        // Where its title bar can be seen and grabbed on a screen that is
        // there now; else, a screen since unplugged, in the middle.
        const QRect titleBar(*stored.position, QSize(size.width(), 32));
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect visible = screen->availableGeometry().intersected(titleBar);
            // One screen must show enough by itself. With a single screen starting at x 0, a 960
            // wide window saved at x -900 shows only 60 pixels and is centred.
            onScreen = onScreen || (visible.width() >= 64 && visible.height() >= 16);
        }
        if (onScreen) {
            window->move(*stored.position);
        } else {
            QRect centred(QPoint(), size);
            centred.moveCenter(available.center());
            window->move(centred.topLeft());
        }
    }
    if (stored.maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);

    // QSplitter reports 0 for a hidden or collapsed side, so such a split is not reused.
    if (stored.split.size() == 2 && stored.split[0] > 0 && stored.split[1] > 0) {
        splitter->setSizes(stored.split);
    } else {
        // Wide enough for every pane's tab, so none hides behind scroll arrows.
        const int width = window->width();
        const int tabs = panes->tabBar()->sizeHint().width() + 4;
        // At width 960 with tabs needing 304, the side gets 304 rather than 288; half, here 480,
        // is the limit.
        const int side = std::min(std::max(width * 3 / 10, tabs), width / 2);
        splitter->setSizes({side, width - side});
    }
    if (stored.pane == QLatin1String("hidden"))
        showPanes->setChecked(false);
    else if (!stored.pane.isEmpty())
        panes->showPane(stored.pane);
}

ViewerStore::WindowState capture(const QMainWindow *window, const QSplitter *splitter,
                                 const PaneTabs *panes)
{
    ViewerStore::WindowState state;
    const bool maximized = window->isMaximized();
    const QRect normal = maximized ? window->normalGeometry() : window->geometry();
    // pos() is the frame's place, which is what move() takes back.
    state.position = maximized ? normal.topLeft() : window->pos();
    state.size = normal.size();
    state.maximized = maximized;
    state.split = splitter->sizes();
    // isVisible() is also false while the window itself is hidden, so capture before it closes.
    state.pane = panes->isVisible() ? panes->currentName() : QStringLiteral("hidden");
    return state;
}

} // namespace WindowGeometry
