/*
 * Lays out and paints a group box whose caption interrupts the top border; captionRect() supplies
 * the same geometry to the size hint and to the painting.
 */
#include "userinfo/Frame.h"

#include <QPainter>
#include <QStyle>

namespace hexlore {

namespace {
constexpr int kCaptionIndent = 6;
constexpr int kCaptionPadding = 2;
} // namespace

QRect Frame::captionRect() const
{
    const QFontMetrics metrics = fontMetrics();
    const int width = metrics.size(Qt::TextShowMnemonic, title()).width();
    return QRect(kCaptionIndent, 0, width + 2 * kCaptionPadding, metrics.height());
}

// A caption 50 pixels wide gives 6 + 54 + 6 = 66, the width that NarrowFontToFit() compares with
// the frame's own.
QSize Frame::minimumSizeHint() const
{
    const QRect caption = captionRect();
    return QSize(caption.right() + 1 + kCaptionIndent, caption.height());
}

void Frame::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    const int top = caption.center().y();
    // Etched: a dark line with a light one beside it, inset by one pixel.
    const QRect outer = rect().adjusted(0, top, -2, -2);
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawRect(outer);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(outer.translated(1, 1));

    // Painted over the finished border, so that its lines don't run through the text.
    painter.fillRect(caption, palette().color(QPalette::Window));
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                   QPalette::WindowText));
    painter.drawText(caption.adjusted(kCaptionPadding, 0, -kCaptionPadding, 0),
                     Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, title());
}

} // namespace hexlore
