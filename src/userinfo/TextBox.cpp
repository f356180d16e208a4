/*
 * Passes a focus change to QLineEdit first, then emits gotFocus unless window activation or a
 * closing pop-up caused it.
 */
#include "userinfo/TextBox.h"

#include <QFocusEvent>

namespace hexlore {

bool IsGotFocusReason(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
}

void TextBox::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    if (IsGotFocusReason(event->reason()))
        Q_EMIT gotFocus();
}

} // namespace hexlore
