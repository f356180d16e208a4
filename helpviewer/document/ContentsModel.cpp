/*
 * Turns a flat list of contents entries with depths into a tree and serves it to Qt's views. Each
 * node is owned by its parent, and the model indexes carry plain pointers to nodes, so an index is
 * good only until the next setEntries(). Addresses stay text until urlOf() first parses them, and
 * find() builds its two hashes on its first call. Both fill mutable members from const code, so
 * calls must not overlap on several threads.
 */
#include "document/ContentsModel.h"

ContentsModel::ContentsModel(QObject *parent) : QAbstractItemModel(parent) {}

ContentsModel::~ContentsModel() = default;

void ContentsModel::setEntries(const QList<HelpFile::ContentsEntry> &entries)
{
    beginResetModel();
    // The hashes point into these nodes, so they are emptied in the same reset and m_indexed makes
    // find() build them anew.
    m_root.children.clear();
    m_indexed = false;
    m_byUrl.clear();
    m_byPage.clear();
    // The last entry seen at each depth; an entry's parent is the one above.
    std::vector<Node *> open{&m_root};
    for (const HelpFile::ContentsEntry &entry : entries) {
        // open[0] is the root, so an entry of depth d hangs under open[d]. For depths 0, 1, 3 the
        // third entry finds open holding three nodes; 3 is cut to 2, and it goes under the second
        // entry.
        const size_t depth = std::min(size_t(entry.depth), open.size() - 1);
        Node *parent = open[depth];
        auto node = std::make_unique<Node>();
        node->title = entry.title;
        node->address = entry.address;
        node->parent = parent;
        node->row = int(parent->children.size());
        // Drops the branches deeper than this entry, so later ones cannot hang under them.
        open.resize(depth + 1);
        // The pointer stays good after the move below, which hands over ownership but leaves the
        // node where it is.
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

const QUrl &ContentsModel::urlOf(const Node *node)
{
    if (!node->url)
        node->url = QUrl(node->address);
    return *node->url;
}

QUrl ContentsModel::urlAt(const QModelIndex &index) const
{
    const Node *node = nodeAt(index);
    return node ? urlOf(node) : QUrl();
}

QModelIndex ContentsModel::indexOf(const Node *node) const
{
    return node ? createIndex(node->row, 0, const_cast<Node *>(node)) : QModelIndex();
}

QModelIndex ContentsModel::find(const QUrl &url) const
{
    if (!m_indexed) {
        m_indexed = true;
        // Breadth first: of several entries for one page, the one nearest
        // the top of the tree stands for it.
        std::vector<const Node *> pending{&m_root};
        for (size_t at = 0; at < pending.size(); ++at) {
            // The loop refers to the node's own children, not to pending, so push_back() may move
            // pending's storage.
            for (const auto &child : pending[at]->children) {
                const QUrl &address = urlOf(child.get());
                if (!m_byUrl.contains(address))
                    m_byUrl.insert(address, child.get());
                const QUrl page = address.adjusted(QUrl::RemoveFragment);
                if (!m_byPage.contains(page))
                    m_byPage.insert(page, child.get());
                pending.push_back(child.get());
            }
        }
    }
    if (const auto it = m_byUrl.constFind(url); it != m_byUrl.constEnd())
        return indexOf(*it);
    // An unknown page gives a null node, which indexOf() turns into an invalid index.
    return indexOf(m_byPage.value(url.adjusted(QUrl::RemoveFragment)));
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
    // Qt knows the root as the invalid index, so m_root itself is never given one.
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
