#pragma once

#include <QLineEdit>

namespace hexlore {

// A one-line data-entry box that tells when it has received the focus, after
// its own focus handling, so a handler can change the selection safely.
class TextBox : public QLineEdit
{
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

Q_SIGNALS:
    void gotFocus();

protected:
    void focusInEvent(QFocusEvent *event) override;
};

// True for focus changes the reader makes inside a window (tab, click,
// access key, a program's request), false for the window being activated
// again or a pop-up closing, which leave the box's selection alone.
bool IsGotFocusReason(Qt::FocusReason reason);

} // namespace hexlore
