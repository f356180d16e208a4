/*
 * Keeps the viewer's state for one user on top of a single SettingsStore, the program's own or one
 * passed in. Window, zoom and last topic are fetched from that store on each call, with nothing
 * cached here, and numbers that fail their check are left out. Last topics come in and go out as
 * URLs but are stored as the text TopicAddress makes of them, under the help file's namespace.
 * Bookmarks and seen topics are objects of their own, made on first request over the same store
 * and kept as long as this one.
 */
#include "store/ViewerStore.h"

#include "settings/SettingsStore.h"
#include "store/BookmarkManager.h"
#include "store/SeenTopics.h"
#include "store/ViewerKeys.h"

#include <QStringList>

namespace {

using namespace hexlore::viewerkeys;

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");
const QString kSplit = QStringLiteral("Split");
const QString kPane = QStringLiteral("Pane");
const QString kZoom = QStringLiteral("Zoom");

// Far beyond any desktop, yet small enough that sums stay in an int.
constexpr int kLimit = 1 << 20;

QString app()
{
    return QString(kApp);
}

} // namespace

ViewerStore::ViewerStore()
    : ViewerStore(hexlore::SettingsStore::instance())
{
}

// Just the reference is kept, so the store must outlive this object and the two managers it hands
// out.
ViewerStore::ViewerStore(hexlore::SettingsStore &store)
    : m_store(store)
{
}

// Defined here, where BookmarkManager and SeenTopics are complete types: the header merely
// declares them, and unique_ptr needs the full type to delete what it holds.
ViewerStore::~ViewerStore() = default;

ViewerStore::WindowState ViewerStore::window() const
{
    const QString window(kSectionWindow);
    // None for text that is not an integer as a whole or lies beyond the limit, so each caller
    // below decides what a missing value means.
    const auto number = [&](const QString &key) -> std::optional<int> {
        bool ok = false;
        const int value = m_store.get(app(), window, key).trimmed().toInt(&ok);
        if (!ok || value < -kLimit || value > kLimit)
            return std::nullopt;
        return value;
    };
    WindowState state;
    const auto left = number(kLeft);
    const auto top = number(kTop);
    if (left && top)
        state.position = QPoint(*left, *top);
    const auto width = number(kWidth);
    const auto height = number(kHeight);
    // A width without a height, or a size of 0, would give no usable window, so the pair is
    // dropped together.
    if (width && height && *width > 0 && *height > 0)
        state.size = QSize(*width, *height);
    state.maximized = number(kMaximized).value_or(0) == 1;
    const QStringList parts = m_store.get(app(), window, kSplit).split(u' ', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size < 0 || size > kLimit) {
            // Widths already read go too: "300 x 500" must not leave 300 as if it were the whole
            // split.
            state.split.clear();
            break;
        }
        state.split.append(size);
    }
    state.pane = m_store.get(app(), window, kPane);
    return state;
}

void ViewerStore::saveWindow(const WindowState &state)
{
    QList<QPair<QString, QString>> values;
    if (state.position) {
        values.append({kLeft, QString::number(state.position->x())});
        values.append({kTop, QString::number(state.position->y())});
    }
    if (state.size) {
        values.append({kWidth, QString::number(state.size->width())});
        values.append({kHeight, QString::number(state.size->height())});
    }
    values.append({kMaximized, state.maximized ? QStringLiteral("1") : QStringLiteral("0")});
    QStringList split;
    for (int size : state.split)
        split.append(QString::number(size));
    // Blanks, not commas: the store would read "a, b" back as a list.
    values.append({kSplit, split.join(u' ')});
    values.append({kPane, state.pane});
    m_store.saveAll(app(), QString(kSectionWindow), values);
}

std::optional<int> ViewerStore::zoom() const
{
    bool ok = false;
    // The same test as for the window's numbers: "abc" or an empty value gives none, yet 5000
    // passes, as the limit does not stand for a sensible zoom.
    const int value = m_store.get(app(), QString(kSectionWindow), kZoom).trimmed().toInt(&ok);
    if (!ok || value < -kLimit || value > kLimit)
        return std::nullopt;
    return value;
}

void ViewerStore::saveZoom(int percent)
{
    m_store.save(app(), QString(kSectionWindow), kZoom, QString::number(percent));
}

QUrl ViewerStore::lastTopic(const QString &ns) const
{
    if (ns.isEmpty())
        return {};
    return TopicAddress::fromStored(ns, m_store.get(app(), QString(kSectionLastTopics), ns)).url();
}

void ViewerStore::saveLastTopic(const QString &ns, const QUrl &topic)
{
    // Converted before the tests, so that a URL without a storable address leaves the place saved
    // earlier as it is.
    const QString stored = TopicAddress::fromUrl(topic).stored();
    if (ns.isEmpty() || stored.isEmpty())
        return;
    const QString section(kSectionLastTopics);
    // Unchanged: no write, so closing the viewer costs nothing.
    if (m_store.get(app(), section, ns) == stored)
        return;
    m_store.save(app(), section, ns, stored);
}

BookmarkManager &ViewerStore::bookmarks()
{
    if (!m_bookmarks)
        m_bookmarks = std::make_unique<BookmarkManager>(m_store);
    return *m_bookmarks;
}

// Callers must share this one object: it holds first builds in memory until saveFirstIssues()
// runs, and a second SeenTopics would know nothing of them.
SeenTopics &ViewerStore::seenTopics()
{
    if (!m_seenTopics)
        m_seenTopics = std::make_unique<SeenTopics>(m_store);
    return *m_seenTopics;
}
