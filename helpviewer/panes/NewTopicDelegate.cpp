#include "panes/NewTopicDelegate.h"

#include "panes/NewTopicMarks.h"

#include <QApplication>
#include <QPainter>
#include <QPainterPath>

namespace {

// White on a deep red: 7:1, on any background the badge sits on.
const QColor kBadge(0xa4, 0x26, 0x2c);
const QColor kBadgeText(Qt::white);
// Between the title and the badge, and inside the badge, in pixels.
constexpr int kGap = 6;
constexpr int kPadding = 4;

QString badgeText()
{
    return NewTopicDelegate::tr("new");
}

} // namespace

QFont NewTopicDelegate::badgeFont(const QFont &itemFont) const
{
    QFont font = itemFont;
    font.setBold(true);
    font.setPointSizeF(itemFont.pointSizeF() * 0.85);
    return font;
}

QSize NewTopicDelegate::badgeSize(const QFont &itemFont) const
{
    const QFontMetrics metrics(badgeFont(itemFont));
    return {metrics.horizontalAdvance(badgeText()) + 2 * kPadding, metrics.height()};
}

void NewTopicDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                             const QModelIndex &index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (!index.data(NewTopicMarks::NewRole).toBool())
        return;
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &item, widget);
    const int titleWidth = item.fontMetrics.horizontalAdvance(item.text);
    const QSize size = badgeSize(item.font);
    // After the title, or at the right edge when the title fills the row.
    const int left = qMin(text.left() + titleWidth + kGap, option.rect.right() - size.width());
    const QRectF badge(left, option.rect.center().y() - size.height() / 2.0 + 0.5, size.width(),
                       size.height());
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(badge, size.height() / 3.0, size.height() / 3.0);
    painter->fillPath(path, kBadge);
    painter->setFont(badgeFont(item.font));
    painter->setPen(kBadgeText);
    painter->drawText(badge, Qt::AlignCenter, badgeText());
    painter->restore();
}

QSize NewTopicDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (index.data(NewTopicMarks::NewRole).toBool()) {
        const QSize badge = badgeSize(option.font);
        size.rwidth() += kGap + badge.width();
        size.setHeight(qMax(size.height(), badge.height()));
    }
    return size;
}
