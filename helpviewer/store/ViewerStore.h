#pragma once

#include "document/TopicAddress.h"

#include <QList>
#include <QPoint>
#include <QSize>
#include <QString>
#include <QUrl>
#include <memory>
#include <optional>

class BookmarkManager;
class SeenTopics;

namespace hexlore
{
class SettingsStore;
}

// The store: everything the viewer keeps per user, behind one object, in
// the viewer's own file of the shared settings store (see ViewerKeys.h):
// the window, the panes, the zoom, the last topic read in each help file,
// and the bookmarks. Every change reaches the disk when it is made, with the
// store's habits: atomic writes, a damaged file kept aside and reported once.
// Values from the file may be anything: each is checked here and left out
// when it makes no sense.
class ViewerStore
{
public:
    struct WindowState
    {
        std::optional<QPoint> position; // the frame's top left, logical pixels
        std::optional<QSize> size;      // the window's inside
        bool maximized = false;
        QList<int> split;               // the panes' and the page's widths
        QString pane;                   // the name of the pane shown
    };

    // Over the program's settings store, or a test's own.
    ViewerStore();
    explicit ViewerStore(hexlore::SettingsStore &store);
    ~ViewerStore();
    ViewerStore(const ViewerStore &) = delete;
    ViewerStore &operator=(const ViewerStore &) = delete;

    WindowState window() const;
    void saveWindow(const WindowState &state);

    // The zoom in per cent, unchecked (ZoomController keeps it in range);
    // none when nothing usable is stored.
    std::optional<int> zoom() const;
    void saveZoom(int percent);

    // The place last read in the help file with namespace ns; empty when
    // none is stored.
    QUrl lastTopic(const QString &ns) const;
    void saveLastTopic(const QString &ns, const QUrl &topic);

    // The reader's bookmarks, read from the file when first asked for.
    BookmarkManager &bookmarks();

    // The topics the reader has seen, per newsletter, for what a new issue
    // adds; read from the file when first asked for.
    SeenTopics &seenTopics();

private:
    hexlore::SettingsStore &m_store;
    std::unique_ptr<BookmarkManager> m_bookmarks;
    std::unique_ptr<SeenTopics> m_seenTopics;
};
