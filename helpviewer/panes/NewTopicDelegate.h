#pragma once

#include <QStyledItemDelegate>

// Draws a new topic's mark in the Contents pane: a small "new" badge after
// its title (NewTopicMarks::NewRole). Drawn, not a picture, so that it is
// sharp at any scale; its colours are its own, readable on a light or a dark
// desktop and on the selection.
class NewTopicDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

private:
    QFont badgeFont(const QFont &itemFont) const;
    QSize badgeSize(const QFont &itemFont) const;
};
