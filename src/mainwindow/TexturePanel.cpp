/*
 * Tiles the picture over the whole panel first, so that QFrame's frame lands on top of it.
 */
#include "mainwindow/TexturePanel.h"

#include <QPainter>

namespace hexlore {

TexturePanel::TexturePanel(const QPixmap &tile, QWidget *parent) : QFrame(parent), m_tile(tile) {}

void TexturePanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    painter.drawTiledPixmap(rect(), m_tile);
    QFrame::paintEvent(event);
}

} // namespace hexlore
