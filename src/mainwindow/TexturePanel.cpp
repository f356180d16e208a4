#include "mainwindow/TexturePanel.h"

#include <QPainter>

namespace hexlore {

TexturePanel::TexturePanel(QWidget *parent) : QFrame(parent) {}

void TexturePanel::setTile(const QPixmap &tile)
{
    m_tile = tile;
    update();
}

void TexturePanel::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    if (!m_tile.isNull())
        painter.drawTiledPixmap(rect(), m_tile);
    QFrame::paintEvent(event);
}

} // namespace hexlore
