#include "panes/NewTopicMarks.h"

#include "document/ContentsModel.h"
#include "panes/NewTopics.h"

NewTopicMarks::NewTopicMarks(ContentsModel *contents, NewTopics *newTopics, QObject *parent)
    : QIdentityProxyModel(parent), m_contents(contents), m_newTopics(newTopics)
{
    setSourceModel(contents);
    connect(newTopics, &NewTopics::changed, this, &NewTopicMarks::onChanged);
    connect(contents, &QAbstractItemModel::modelReset, this, [this] { m_marked.clear(); });
}

QVariant NewTopicMarks::data(const QModelIndex &index, int role) const
{
    if (role != NewRole && role != Qt::AccessibleTextRole && role != Qt::AccessibleDescriptionRole)
        return QIdentityProxyModel::data(index, role);
    const bool isNew = m_newTopics->isNew(m_contents->urlAt(mapToSource(index)));
    if (role == NewRole)
        return isNew;
    if (!isNew)
        return {};
    if (role == Qt::AccessibleDescriptionRole)
        return tr("New since the last issue you read");
    return tr("%1 (new)").arg(m_contents->titleAt(mapToSource(index)));
}

void NewTopicMarks::onChanged()
{
    // The entries whose mark comes or goes, wherever they are in the tree.
    QList<QModelIndex> pending{QModelIndex()};
    QSet<QUrl> marked;
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int row = 0; row < rowCount(parent); ++row) {
            const QModelIndex entry = index(row, 0, parent);
            const QUrl url = m_contents->urlAt(mapToSource(entry));
            const bool isNew = m_newTopics->isNew(url);
            if (isNew)
                marked.insert(url);
            if (isNew != m_marked.contains(url))
                Q_EMIT dataChanged(entry, entry, {NewRole, Qt::AccessibleTextRole,
                                                  Qt::AccessibleDescriptionRole});
            if (hasChildren(entry))
                pending.append(entry);
        }
    }
    m_marked = marked;
}
