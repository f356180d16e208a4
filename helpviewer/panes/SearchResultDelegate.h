#pragma once

#include <QStyledItemDelegate>

// Draws a search result: the topic's title, its place in the contents
// (dimmed) and two lines of the snippet with the hits in bold.
class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Role { UrlRole = Qt::UserRole + 1, PlaceRole, SnippetRole, NoteIdRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
