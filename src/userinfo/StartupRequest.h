#pragma once

class QWidget;

namespace hexlore {

// Asked while the main window loads, before it first appears: until the
// reader has sent the User Information form once, beep, say why it is
// wanted, and open it modally over the owner.
void RequestUserInfo(QWidget *owner);

} // namespace hexlore
