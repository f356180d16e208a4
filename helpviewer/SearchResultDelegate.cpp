/*
 * Paints a search result as rich text in an ordinary item view row. html() builds the markup from
 * the index's roles and layOut() sets it in a QTextDocument at the row's width. paint() and
 * sizeHint() both use this pair, so the height measured is that of the text drawn.
 */
#include "SearchResultDelegate.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace {

constexpr int kMargin = 4;

void layOut(QTextDocument &document, const QStyleOptionViewItem &option, const QString &html)
{
    document.setDefaultFont(option.font);
    document.setDocumentMargin(kMargin);
    document.setHtml(html);
    // The wrap width never falls below 80: a rect of width 0 is laid out at 80, one of 300 at 300.
    document.setTextWidth(std::max(80, option.rect.width()));
}

} // namespace

QString SearchResultDelegate::html(const QStyleOptionViewItem &option, const QModelIndex &index)
{
    // Colours from the palette, so a dark desktop theme reads as well, and
    // the selection's own colours on the selected row.
    const bool selected = option.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
            option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text = option.palette.color(
            group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dim = text;
    dim.setAlphaF(0.7f);
    const QString place = index.data(PlaceRole).toString();
    // One arg() call fills both places in a single pass, so a title that contains "%1" is not
    // taken for a placeholder.
    QString out = QStringLiteral("<div style=\"color:%1\"><b>%2</b>")
                          .arg(text.name(), index.data(Qt::DisplayRole).toString().toHtmlEscaped());
    // Without a place the line is left out altogether, and the row becomes shorter.
    if (!place.isEmpty()) {
        // HexArgb keeps the alpha in the colour's name; the plain name() would drop it and the
        // place would not be dimmed.
        out += QStringLiteral("<br><span style=\"color:%1\">%2</span>")
                       .arg(dim.name(QColor::HexArgb), place.toHtmlEscaped());
    }
    // The snippet is HTML already, escaped but for its <b> marks.
    out += QStringLiteral("<br><small>%1</small></div>").arg(index.data(SnippetRole).toString());
    return out;
}

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style draws the row's background, selection and focus; the text
    // is ours.
    const QString markup = html(opt, index);
    // With the text left in, the style would draw the plain title underneath the rich text.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    QTextDocument document;
    layOut(document, opt, markup);
    painter->save();
    // The document draws from its own origin, so the painter moves to the row's corner first. The
    // clip rect that follows is therefore relative to the row and keeps text out of its
    // neighbours.
    painter->translate(opt.rect.topLeft());
    painter->setClipRect(QRect(QPoint(0, 0), opt.rect.size()));
    document.drawContents(painter);
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument document;
    layOut(document, opt, html(opt, index));
    // The height is rounded up, since cutting off a fraction could clip the last line.
    return {int(document.idealWidth()), int(std::ceil(document.size().height()))};
}
