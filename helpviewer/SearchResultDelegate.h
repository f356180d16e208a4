#pragma once

#include <QStyledItemDelegate>

// Draws a search result as three lines: the topic's title, its place in the
// contents (dimmed) and the snippet with the hits in bold, wrapped to the
// list's width.
class SearchResultDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    enum Role { UrlRole = Qt::UserRole + 1, PlaceRole, SnippetRole };

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    static QString html(const QStyleOptionViewItem &option, const QModelIndex &index);
};
