/*
 * Shows a warning followed by the user information dialog, unless the stored flag says the form
 * was sent; both block the caller until they are closed.
 */
#include "userinfo/StartupRequest.h"

#include "core/Conversions.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "userinfo/UserInfo.h"

#include <QApplication>
#include <QMessageBox>

namespace hexlore {

void RequestUserInfo(QWidget *owner)
{
    // Without a stored value the default "0" applies, which stands for not sent.
    const QString sent =
        GetSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent, QStringLiteral("0"));
    if (FlagIsSet(sent))
        return;
    QApplication::beep();
    // The owner is still hidden while it loads; centre on the screen then.
    QWidget *parent = owner && owner->isVisible() ? owner : nullptr;
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Your Info Is Wanted!"),
                    QStringLiteral("We want to know about you! Please fill-in and send in the User "
                                   "Info form. You can print it and send it to us or use e-mail. "
                                   "If you have WINSOCK loaded, you can e-mail right from the form!"),
                    QMessageBox::Ok, parent);
    box.exec();
    // The form gets the owner even while that is hidden; only the message box drops it.
    UserInfo::showModal(owner);
}

} // namespace hexlore
