#pragma once

#include <QIdentityProxyModel>
#include <QSet>
#include <QUrl>

class ContentsModel;
class NewTopics;

// The table of contents with its new topics marked (NewTopics): a role the
// delegate draws the mark from (NewTopicDelegate), and the mark in the
// entry's accessible text, so that a screen reader says it too.
class NewTopicMarks : public QIdentityProxyModel
{
    Q_OBJECT

public:
    // True for an entry that is new.
    static constexpr int NewRole = Qt::UserRole + 1;

    NewTopicMarks(ContentsModel *contents, NewTopics *newTopics, QObject *parent = nullptr);

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    void onChanged();

    ContentsModel *m_contents;
    NewTopics *m_newTopics;
    // The entries marked when the views last asked.
    QSet<QUrl> m_marked;
};
