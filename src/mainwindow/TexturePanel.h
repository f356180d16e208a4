#pragma once

#include <QFrame>
#include <QPixmap>

namespace hexlore {

// A panel with a picture tiled over its whole area. Painted rather than set
// as a palette brush, so the panel's children keep the normal colours.
class TexturePanel : public QFrame
{
    Q_OBJECT
public:
    TexturePanel(const QPixmap &tile, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QPixmap m_tile;
};

} // namespace hexlore
