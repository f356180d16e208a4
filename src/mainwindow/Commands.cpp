/*
 * Carries out the launcher's button clicks: each handler picks an action by button index and
 * ignores an index it does not know. Starting Hexlore reads two stored settings, lets
 * ChooseNewsletterPage pick what to show, records it and ends the program. Downloading ends the
 * program too, once the download program has been tried. The order forms and the mail program
 * leave the launcher open.
 */
#include "mainwindow/Commands.h"

#include "core/Conversions.h"
#include "core/EndProgram.h"
#include "core/FileSystem.h"
#include "core/HelpRequests.h"
#include "messages/Messages.h"
#include "core/ProgramStarter.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "core/WaitSeconds.h"
#include "userinfo/UserInfo.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace hexlore {

namespace {

constexpr qint32 kNewIssueFirstPage = 1107;
constexpr qint32 kSubscriptionForm = 1166;
constexpr qint32 kBookOrderForm = 129;

QString setting(QLatin1StringView key)
{
    // The default "0" is the same text startHexlore writes once a message has been shown.
    return GetSetting(keys::kAppPublisher, keys::kSectionSettings, key, QStringLiteral("0"));
}

void startHexlore(QWidget &window)
{
    const NewsletterChoice choice = ChooseNewsletterPage(setting(keys::kNewMessage),
                                                         setting(keys::kReadNewIssue));
    qint32 context = choice.context;
    switch (choice.show) {
    case NewsletterChoice::Show::Message:
        // Without a viewer nothing was shown: keep the message for next time.
        if (!ShowHelpTopic(context))
            return;
        SaveSetting(keys::kAppPublisher, keys::kSectionSettings, keys::kNewMessage,
                    QStringLiteral("0"));
        break;
    case NewsletterChoice::Show::NewIssue:
        if (!ShowHelpTopic(context))
            return;
        // The sense is opposite to the message setting: "1" records that the issue was opened, so
        // later starts without a message go on to the whole file.
        SaveSetting(keys::kAppPublisher, keys::kSectionSettings, keys::kReadNewIssue,
                    QStringLiteral("1"));
        break;
    case NewsletterChoice::Show::WholeFile:
        if (!ShowHelpFile())
            return;
        break;
    }
    // The window stays visible but frozen while the viewer comes up.
    qint16 seconds = 5;
    // 5 gives 5000 ms, well inside the 16-bit range; a named variable is needed because the
    // parameter is a non-const reference.
    WaitSeconds(seconds);
    window.hide();
    EndProgram();
}

void downloadNewIssue()
{
    const QString path = AppFolder() + QStringLiteral("issuegrab.exe");
    // Without the download program the click does nothing and the launcher stays open.
    if (!FileExists(path))
        return;
    // A download program that fails to start is not reported; the launcher
    // still makes way for it.
    StartProgram(path, {});
    EndProgram();
}

void showOrderForm(qint32 context)
{
    // The result is ignored: no setting depends on whether the form was shown.
    ShowHelpTopic(context);
}

void startMailProgram()
{
    const QString program = AppFolder() + QStringLiteral("zozediza-32.exe");
    QString error;
    if (StartProgram(program, {}, &error))
        return;
    ReportMessage(MessageIcon::Warning, QStringLiteral("Hexlore"),
                  QCoreApplication::translate("Commands",
                                              "The mail program %1 could not be started: %2.")
                      .arg(program, error));
}

} // namespace

QString NewsletterPageUrl()
{
    return QStringLiteral("http://") + QLatin1String(kNewsletterHost) +
           QStringLiteral("/vb/bc/hxlr.htm");
}

// A usable message comes first, then an unread issue, then the whole file. With no message, a
// readNewIssue of "0" gives NewIssue at 1107, and "1" gives WholeFile, whose context 0
// startHexlore never passes on.
NewsletterChoice ChooseNewsletterPage(const QString &newMessage, const QString &readNewIssue)
{
    if (FlagIsSet(newMessage)) {
        // A number too large for a context is no usable message.
        if (const std::optional<qint32> context = StrictToInt32(newMessage))
            return {NewsletterChoice::Show::Message, *context};
    }
    if (!FlagIsSet(readNewIssue))
        return {NewsletterChoice::Show::NewIssue, kNewIssueFirstPage};
    return {NewsletterChoice::Show::WholeFile, 0};
}

void cmdNews_Click(QWidget &window, qint16 Index)
{
    const qint16 index = Index;
    switch (index) {
    case 0:
        startHexlore(window);
        break;
    case 1:
        downloadNewIssue();
        break;
    case 2:
        showOrderForm(kSubscriptionForm);
        break;
    case 3:
        showOrderForm(kBookOrderForm);
        break;
    default:
        break;
    }
}

void cmdEMail_Click(QWidget &window, qint16 Index)
{
    const qint16 index = Index;
    switch (index) {
    case 0:
        startMailProgram();
        break;
    case 1:
        UserInfo::showModal(&window);
        // Reached only when the form's Done did not end the program.
        QDesktopServices::openUrl(QUrl(NewsletterPageUrl()));
        break;
    default:
        break;
    }
}

} // namespace hexlore
