/*
 * Walks the contents tree once in build() and stores a path of titles for each page, which
 * placeOf() then looks up; both go through pageKey(), so links to different fragments of a page
 * share one place.
 */
#include "search/SearchPlaces.h"

#include "document/ContentsModel.h"

#include <QList>
#include <QStringList>

namespace {

QString pageKey(const QUrl &url)
{
    return url.adjusted(QUrl::RemoveFragment).toString();
}

} // namespace

void SearchPlaces::build(const ContentsModel *model)
{
    m_places.clear();
    if (!model)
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
    for (qsizetype i = 0; i < pending.size(); ++i) {
        // Copied, since the appends below may move the list's storage.
        const Pending entry = pending[i];
        const QString key = pageKey(model->urlAt(entry.index));
        if (!m_places.contains(key))
            m_places.insert(key, entry.path.join(QStringLiteral(" \u203a ")));
        QStringList childPath = entry.path;
        // With a single root, neither it nor its children get a path; two levels down it begins
        // with the child's title.
        if (!(namedRoot && !entry.index.parent().isValid()))
            childPath.append(model->titleAt(entry.index));
        for (int row = 0; row < model->rowCount(entry.index); ++row)
            pending.append({model->index(row, 0, entry.index), childPath});
    }
}

QString SearchPlaces::placeOf(const QUrl &url) const
{
    return m_places.value(pageKey(url));
}
