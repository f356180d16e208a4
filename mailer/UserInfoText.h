#pragma once

#include <QString>

namespace hexlore::mailer {

// Whether text holds a User Info block, as the launcher's form writes it:
// a line that starts with "=BEGIN" (the block's opening ruler).
bool HoldsUserInfoBlock(const QString &text);

} // namespace hexlore::mailer
