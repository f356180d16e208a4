/*
 * Draws the icons of the two toolbar extension buttons in code and passes other standard icons on
 * to the proxied style. standardIcon() takes the colour from the asking widget's palette, or the
 * style's own without a widget, and chevron() paints the arrows with it.
 */
#include "window/ViewerStyle.h"

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace {

// "»" pointing the way the hidden entries are, in the text's colour.
QIcon chevron(bool vertical, const QColor &colour)
{
    QIcon icon;
    for (const int size : {8, 16}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour, size / 8.0 + 0.5));
        // The rotation is about the origin, so the origin first moves to the right edge. At size
        // 16 the tip at (7.2, 8) lands on (8, 7.2) and points down.
        if (vertical) {
            painter.translate(size, 0);
            painter.rotate(90);
        }
        const qreal s = size;
        for (const qreal x : {s * 0.2, s * 0.5}) {
            painter.drawLine(QPointF(x, s * 0.25), QPointF(x + s * 0.25, s * 0.5));
            painter.drawLine(QPointF(x + s * 0.25, s * 0.5), QPointF(x, s * 0.75));
        }
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ViewerStyle::ViewerStyle() = default;

QIcon ViewerStyle::standardIcon(StandardPixmap standardIcon, const QStyleOption *option,
                                const QWidget *widget) const
{
    if (standardIcon == SP_ToolBarHorizontalExtensionButton
        || standardIcon == SP_ToolBarVerticalExtensionButton) {
        const QPalette palette = widget ? widget->palette() : standardPalette();
        return chevron(standardIcon == SP_ToolBarVerticalExtensionButton,
                       palette.color(QPalette::ButtonText));
    }
    return QProxyStyle::standardIcon(standardIcon, option, widget);
}
