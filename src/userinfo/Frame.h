#pragma once

#include <QGroupBox>

namespace hexlore {

// A captioned frame drawn the classic way: an etched border whose top edge
// runs through the middle of the caption. Children placed just below the top
// edge (the Next and Back buttons) thus sit inside the border, which the
// platform styles, drawing the border below the caption, would cut through.
class Frame : public QGroupBox
{
    Q_OBJECT
public:
    using QGroupBox::QGroupBox;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QRect captionRect() const;
};

} // namespace hexlore
