#include "panes/SearchResultDelegate.h"

#include <QApplication>
#include <QPainter>
#include <QTextDocument>

namespace {

constexpr int kMargin = 4;
// Title, place, and two lines of snippet: every row the same height, so the
// list lays out fifty results without measuring each one.
constexpr int kSnippetLines = 2;

} // namespace

void SearchResultDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                 const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    // The style draws the row's background, selection and focus; the text
    // is ours.
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    // Colours from the palette, so a dark desktop theme reads as well, and
    // the selection's own colours on the selected row.
    const bool selected = opt.state & QStyle::State_Selected;
    const QPalette::ColorGroup group =
            opt.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
    const QColor text =
            opt.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
    QColor dim = text;
    dim.setAlphaF(0.7f);

    const QRect area = opt.rect.adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const int line = opt.fontMetrics.lineSpacing();
    painter->save();
    painter->setClipRect(opt.rect);

    QFont bold = opt.font;
    bold.setBold(true);
    painter->setFont(bold);
    painter->setPen(text);
    const QString title = index.data(Qt::DisplayRole).toString();
    painter->drawText(QRect(area.left(), area.top(), area.width(), line), Qt::AlignLeft,
                      QFontMetrics(bold).elidedText(title, Qt::ElideRight, area.width()));

    painter->setFont(opt.font);
    painter->setPen(dim);
    const QString place = index.data(PlaceRole).toString();
    painter->drawText(QRect(area.left(), area.top() + line, area.width(), line), Qt::AlignLeft,
                      opt.fontMetrics.elidedText(place, Qt::ElideRight, area.width()));

    // The snippet is HTML already, escaped but for its <b> marks.
    QTextDocument snippet;
    snippet.setDefaultFont(opt.font);
    snippet.setDocumentMargin(0);
    snippet.setDefaultStyleSheet(QStringLiteral("body { color: %1; }").arg(text.name()));
    snippet.setHtml(QStringLiteral("<body>%1</body>").arg(index.data(SnippetRole).toString()));
    snippet.setTextWidth(area.width());
    painter->translate(area.left(), area.top() + 2 * line);
    snippet.drawContents(painter, QRectF(0, 0, area.width(), kSnippetLines * line));
    painter->restore();
}

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem &option,
                                     const QModelIndex &) const
{
    return {option.rect.width(), (2 + kSnippetLines) * option.fontMetrics.lineSpacing() + 2 * kMargin};
}
