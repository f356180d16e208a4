/*
 * Fills the panel with the button brush before QFrame draws its frame.
 */
#include "mainwindow/FacePanel.h"

#include <QPainter>

namespace hexlore {

void FacePanel::paintEvent(QPaintEvent *event)
{
    QPainter(this).fillRect(rect(), palette().button());
    QFrame::paintEvent(event);
}

} // namespace hexlore
