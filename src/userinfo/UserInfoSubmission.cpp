// The three ways of sending the form: clipboard, mail program, printer.
#include "userinfo/UserInfo.h"

#include "core/FileSystem.h"
#include "core/ProgramStarter.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "userinfo/FormColours.h"
#include "userinfo/FormPrintLoader.h"
#include "publisher/PublisherAddress.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace hexlore {

namespace {

const QString kMailProgram = QStringLiteral("zozediza-32.exe");

} // namespace

void UserInfo::storeSent()
{
    // The store tells the reader itself when the value cannot be written.
    SaveSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent, QStringLiteral("1"));
}

void UserInfo::cmdClipBoard_Click(int Index)
{
    const QString block = BuildUserInfoBlock(values());
    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(block, QClipboard::Clipboard);
    // Middle-click pasting on X11 takes the selection, not the clipboard.
    if (clipboard->supportsSelection())
        clipboard->setText(block, QClipboard::Selection);

    if (Index == 1) {
        const QString program = AppFolder() + kMailProgram;
        QString reason;
        if (!StartProgram(program, {QStringLiteral("USER"), QStringLiteral("INFO")}, &reason)) {
            // The form is not sent: say so, and leave the block on the
            // clipboard for the reader to paste into a message.
            QMessageBox::warning(
                this, tr("Hexlore"),
                tr("The mail program %1 could not be started: %2.\n\n%3\n\n"
                   "Your User Info is on the clipboard; you can paste it into a "
                   "message to %4.")
                    .arg(kMailProgram, reason, QDir::toNativeSeparators(program),
                         publisher::kEmail));
            return;
        }
    }
    storeSent();
}

void UserInfo::setFormBackColor(const QColor &colour)
{
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, colour);
    setPalette(palette);
}

void UserInfo::showPrintError(const QString &reason)
{
    QMessageBox::warning(this, tr("Unable To Print, Please Check Your Printer"), reason);
}

void UserInfo::PrintOrder_Click()
{
    // Print and Done have no place on paper.
    PrintOrder->hide();
    Cancel->hide();
    setFormBackColor(colours::White());

    // Let the form repaint without the two buttons before it is captured.
    QCoreApplication::processEvents();
    QString reason;
    if (!FormPrintLoader::print(*this, &reason))
        showPrintError(reason);

    // Back to the form's own look, whether or not the printout was made.
    // Nothing from here on can fail but storing the flag, which reports its
    // own failure once.
    setFormBackColor(colours::LightGrey());
    QPalette title = Label11->palette();
    title.setColor(QPalette::Window, colours::DarkBlue());
    title.setColor(QPalette::WindowText, colours::BrightWhite());
    Label11->setPalette(title);
    PrintOrder->show();
    Cancel->show();
    lblSystemInfo->hide();
    storeSent();
}

} // namespace hexlore
