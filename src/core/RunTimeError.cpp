#include "core/RunTimeError.h"

#include "core/EndProgram.h"
#include "settings/SettingKeys.h"
#include "messages/Messages.h"

namespace hexlore {

void RunTimeError(int number, const QString &text)
{
    // Under the program's title, whatever the process was named.
    ReportMessage(MessageIcon::Critical, QString(keys::kAppTitle),
                  QStringLiteral("Run-time error '%1':\n\n%2").arg(number).arg(text));
    EndProgram(1);
}

} // namespace hexlore
