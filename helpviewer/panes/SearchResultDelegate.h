#pragma once

#include <QStyledItemDelegate>
#include <QTextLayout>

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

    // A snippet's text as shown, from its HTML (escaped text, hits in <b>),
    // and the hits' ranges with the format given.
    static QString snippetText(const QString &html, const QTextCharFormat &mark,
                               QList<QTextLayout::FormatRange> *marks);
};
