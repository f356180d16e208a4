#pragma once

#include "document/HelpFile.h"

#include <QAbstractItemModel>

#include <QHash>

#include <memory>
#include <optional>
#include <vector>

// The help file's table of contents as a one-column tree of titles, each
// entry leading to its address.
class ContentsModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit ContentsModel(QObject *parent = nullptr);
    ~ContentsModel() override;

    // Replaces the tree. An entry deeper than one below the entry before it
    // hangs under that entry, so a damaged list still gives a tree.
    void setEntries(const QList<HelpFile::ContentsEntry> &entries);

    QString titleAt(const QModelIndex &index) const;
    QUrl urlAt(const QModelIndex &index) const;
    // The entry for exactly this address, else the first entry of its page
    // (breadth first); invalid when none leads there. The first call reads
    // every entry's address, later ones cost a look-up.
    QModelIndex find(const QUrl &url) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node
    {
        QString title;
        QString address;
        mutable std::optional<QUrl> url; // made from the address when asked for
        Node *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };
    const Node *nodeAt(const QModelIndex &index) const;
    QModelIndex indexOf(const Node *node) const;
    static const QUrl &urlOf(const Node *node);

    Node m_root;
    // find()'s look-ups, made on its first call.
    mutable bool m_indexed = false;
    mutable QHash<QUrl, const Node *> m_byUrl;
    mutable QHash<QUrl, const Node *> m_byPage;
};
