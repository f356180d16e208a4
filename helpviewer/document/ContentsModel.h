#pragma once

#include "document/HelpFile.h"

#include <QAbstractItemModel>

#include <memory>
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

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    struct Node
    {
        QString title;
        QUrl url;
        Node *parent = nullptr;
        int row = 0;
        std::vector<std::unique_ptr<Node>> children;
    };
    const Node *nodeAt(const QModelIndex &index) const;

    Node m_root;
};
