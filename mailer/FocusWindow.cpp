/*
 * Gives the window an alpha channel and clears its one pixel, so nothing visible appears.
 */
#include "FocusWindow.h"

#include <QPainter>
#include <QSurfaceFormat>

namespace hexlore::mailer {

FocusWindow::FocusWindow()
{
    QSurfaceFormat format = this->format();
    format.setAlphaBufferSize(8);
    setFormat(format);
    setFlags(Qt::Window | Qt::FramelessWindowHint);
    setTitle(QStringLiteral("Hexlore E-Mail"));
    resize(1, 1);
}

void FocusWindow::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // Source replaces the pixel; the default mode would blend a transparent colour in and change
    // nothing.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
}

} // namespace hexlore::mailer
