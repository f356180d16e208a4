#pragma once

#include <QFrame>

namespace hexlore {

// A panel in the button face colour. Painted rather than set as a palette:
// a palette of its own would give each button on the panel a palette of its
// own too, and the style would then draw every button's bevel afresh instead
// of once for all buttons of one size.
class FacePanel : public QFrame
{
    Q_OBJECT
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace hexlore
