/*
 * Maps the pages in a contents tree to the titles above them, joined with " › ". build() walks the
 * model once and fills m_places, and placeOf() only looks up. Both go through pageKey(), which
 * drops the fragment, so a link to an anchor finds the place of its page.
 */
#include "SearchPlaces.h"

#include <QHelpContentModel>
#include <QList>
#include <QStringList>

namespace {

QString pageKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString();
}

} // namespace

void SearchPlaces::build(const QHelpContentModel *model)
{
    m_places.clear();
    if (!model || model->isCreatingContents())
        return;
    const int tops = model->rowCount();
    const bool namedRoot = tops == 1;
    // Breadth first, so a page listed twice gets its shallowest place.
    struct Pending
    {
        QModelIndex index;
        QStringList path;
    };
    QList<Pending> pending;
    for (int row = 0; row < tops; ++row)
        pending.append({model->index(row, 0), {}});
    // pending grows inside the loop, so it is walked by position and entry is a copy: append() may
    // move the storage.
    for (qsizetype i = 0; i < pending.size(); ++i) {
        const Pending entry = pending[i];
        const QHelpContentItem *item = model->contentItemAt(entry.index);
        if (!item)
            continue;
        const QString key = pageKey(item->url());
        if (!m_places.contains(key))
            m_places.insert(key, entry.path.join(QStringLiteral(" \u203a ")));
        QStringList childPath = entry.path;
        // A single top entry is left out of the paths: for Guide > Setup > Fonts, Fonts gets
        // "Setup", and Setup an empty place. With two top entries Setup would get "Guide".
        if (!(namedRoot && !entry.index.parent().isValid()))
            childPath.append(item->title());
        for (int row = 0; row < model->rowCount(entry.index); ++row)
            pending.append({model->index(row, 0, entry.index), childPath});
    }
}

QString SearchPlaces::placeOf(const QUrl &url) const
{
    return m_places.value(pageKey(url));
}
