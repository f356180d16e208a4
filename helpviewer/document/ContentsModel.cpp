#include "document/ContentsModel.h"

ContentsModel::ContentsModel(QObject *parent) : QAbstractItemModel(parent) {}

ContentsModel::~ContentsModel() = default;

void ContentsModel::setEntries(const QList<HelpFile::ContentsEntry> &entries)
{
    beginResetModel();
    m_root.children.clear();
    // The last entry seen at each depth; an entry's parent is the one above.
    std::vector<Node *> open{&m_root};
    for (const HelpFile::ContentsEntry &entry : entries) {
        const size_t depth = std::min(size_t(entry.depth), open.size() - 1);
        Node *parent = open[depth];
        auto node = std::make_unique<Node>();
        node->title = entry.title;
        node->url = entry.url;
        node->parent = parent;
        node->row = int(parent->children.size());
        open.resize(depth + 1);
        open.push_back(node.get());
        parent->children.push_back(std::move(node));
    }
    endResetModel();
}

const ContentsModel::Node *ContentsModel::nodeAt(const QModelIndex &index) const
{
    return index.isValid() ? static_cast<const Node *>(index.internalPointer()) : nullptr;
}

QString ContentsModel::titleAt(const QModelIndex &index) const
{
    const Node *node = nodeAt(index);
    return node ? node->title : QString();
}

QUrl ContentsModel::urlAt(const QModelIndex &index) const
{
    const Node *node = nodeAt(index);
    return node ? node->url : QUrl();
}

QModelIndex ContentsModel::index(int row, int column, const QModelIndex &parent) const
{
    const Node *above = parent.isValid() ? nodeAt(parent) : &m_root;
    if (column != 0 || row < 0 || size_t(row) >= above->children.size())
        return {};
    return createIndex(row, 0, above->children[size_t(row)].get());
}

QModelIndex ContentsModel::parent(const QModelIndex &child) const
{
    const Node *node = nodeAt(child);
    if (!node || node->parent == &m_root)
        return {};
    return createIndex(node->parent->row, 0, node->parent);
}

int ContentsModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0)
        return 0;
    const Node *above = parent.isValid() ? nodeAt(parent) : &m_root;
    return int(above->children.size());
}

int ContentsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant ContentsModel::data(const QModelIndex &index, int role) const
{
    const Node *node = nodeAt(index);
    if (node && role == Qt::DisplayRole)
        return node->title;
    return {};
}
