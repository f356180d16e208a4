#include "UserInfoText.h"

namespace hexlore::mailer {

bool HoldsUserInfoBlock(const QString &text)
{
    // The launcher's block starts with an empty line; text copied by hand may
    // start at the ruler itself or use any kind of line break.
    const QString ruler = QStringLiteral("=BEGIN");
    return text.startsWith(ruler) || text.contains(QLatin1Char('\n') + ruler) ||
           text.contains(QLatin1Char('\r') + ruler);
}

} // namespace hexlore::mailer
