#include "ModalCatcher.h"
#include "TestEnvironment.h"
#include "core/AppState.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "userinfo/FormPrintLoader.h"
#include "userinfo/FormPrintModule.h"
#include "userinfo/FormPrinter.h"
#include "userinfo/MultiLineTextBox.h"
#include "userinfo/StartupRequest.h"
#include "userinfo/TextBox.h"
#include "userinfo/UserInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace hexlore;

namespace {

// "Sent" as the file on disk holds it, read past the program's own store.
QString sentOnDisk()
{
    const QString file = test::userDirsRoot() + QStringLiteral("/config/Brindlecote/Hexlore.conf");
    QSettings settings(file, QSettings::IniFormat);
    return settings.value(QStringLiteral("UserInfo/Sent")).toString();
}

QString sentDescription()
{
    const QString sent = sentOnDisk();
    return sent.isNull() ? QStringLiteral("<absent>") : sent;
}

} // namespace

class UserInfoSubmissionTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void copyPutsBlockOnClipboardAndMarksSent();
    void missingMailProgramKeepsBlockButNotSent();
    void printFailureRestoresFormAndMarksSent();
    void printoutLeavesOutPrintAndDone();
    void printModuleFromFolder_data();
    void printModuleFromFolder();

    void startupRequest_data();
    void startupRequest();

private:
    UserInfo *form = nullptr;
};

void UserInfoSubmissionTest::initTestCase()
{
    // The form's Done would end this process when an argument was given.
    QVERIFY(gCommandArg.isEmpty());
    // The test set-up points the print system at nothing; no printer exists.
    QVERIFY(qEnvironmentVariableIsSet("CUPS_SERVER"));
}

void UserInfoSubmissionTest::init()
{
    // Start every case from a store that has never recorded a sending.
    const QString file = test::userDirsRoot() + QStringLiteral("/config/Brindlecote/Hexlore.conf");
    QSettings(file, QSettings::IniFormat).remove(QStringLiteral("UserInfo/Sent"));
    QCOMPARE(GetSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent), QString());
    QApplication::clipboard()->clear();
    form = new UserInfo;
    form->show();
    QApplication::setActiveWindow(form);
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void UserInfoSubmissionTest::cleanup()
{
    delete form;
    form = nullptr;
}

void UserInfoSubmissionTest::copyPutsBlockOnClipboardAndMarksSent()
{
    form->FirstName->setText(QStringLiteral("Zoé"));
    form->EMAIL->setText(QStringLiteral("zoe@example.org"));
    form->chkMailList->click();
    form->EMAIL->setText(QStringLiteral("zoe(at)example.org"));
    form->chkOS[1]->click();
    form->txtInfo[1]->setText(QStringLiteral("One\r\nTwo"));

    QTest::mouseClick(form->cmdClipBoard[0], Qt::LeftButton);

    const QString copied = QApplication::clipboard()->text();
    QCOMPARE(copied, BuildUserInfoBlock(form->values()));
    QVERIFY(copied.contains(QStringLiteral("\r\nFIRSTNAME:Zoé\r\n")));
    // Ticked before the "@" went: still reported although the box is disabled.
    QVERIFY(!form->chkMailList->isEnabled());
    QVERIFY(copied.contains(QStringLiteral("\r\nE-MAIL:zoe(at)example.org\r\nE-MailList:1\r\n")));
    QVERIFY(copied.contains(QStringLiteral("\r\nOSVerUsed:WINNT35/\r\n")));
    QVERIFY(copied.contains(QStringLiteral("\r\nSUGGESTIONS:One\r\nTwo\r\n=END")));
    if (QApplication::clipboard()->supportsSelection())
        QCOMPARE(QApplication::clipboard()->text(QClipboard::Selection), copied);

    QCOMPARE(sentDescription(), QStringLiteral("1"));
    QVERIFY(form->isVisible());
}

void UserInfoSubmissionTest::missingMailProgramKeepsBlockButNotSent()
{
    // No "zozediza-32.exe" beside the test program.
    test::SeenMessage message;
    test::AcceptNextMessage(&message);
    QTest::mouseClick(form->cmdClipBoard[1], Qt::LeftButton);

    QVERIFY(message.seen);
    QCOMPARE(message.icon, int(QMessageBox::Warning));
    QVERIFY2(message.text.contains(QStringLiteral("zozediza-32.exe")), qPrintable(message.text));
    QVERIFY2(message.text.contains(QStringLiteral("does not exist")), qPrintable(message.text));
    QCOMPARE(QApplication::clipboard()->text(), BuildUserInfoBlock(form->values()));
    QCOMPARE(sentDescription(), QStringLiteral("<absent>"));
    QVERIFY(form->isVisible());
}

void UserInfoSubmissionTest::printFailureRestoresFormAndMarksSent()
{
    struct {
        bool printHidden = false, doneHidden = false;
        QColor background;
    } whileShown;
    test::SeenMessage message;
    test::AcceptNextMessage(&message, [&] {
        whileShown.printHidden = !form->PrintOrder->isVisible();
        whileShown.doneHidden = !form->Cancel->isVisible();
        whileShown.background = form->palette().color(QPalette::Window);
    });
    form->lblSystemInfo->show();
    QTest::mouseClick(form->PrintOrder, Qt::LeftButton);

    QVERIFY(message.seen);
    QCOMPARE(message.title, QStringLiteral("Unable To Print, Please Check Your Printer"));
    QCOMPARE(message.icon, int(QMessageBox::Warning));
    QCOMPARE(message.buttons, int(QMessageBox::Ok));
    QVERIFY(!message.text.isEmpty());
    // The message came while the form was set up for paper...
    QVERIFY(whileShown.printHidden);
    QVERIFY(whileShown.doneHidden);
    QCOMPARE(whileShown.background, QColor(Qt::white));
    // ...and the form is back afterwards, never left black.
    QVERIFY(form->PrintOrder->isVisible());
    QVERIFY(form->Cancel->isVisible());
    QCOMPARE(form->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QCOMPARE(form->Label11->palette().color(QPalette::Window), QColor(0, 0, 0x80));
    QCOMPARE(form->Label11->palette().color(QPalette::WindowText), QColor(0xFF, 0xFF, 0xFF));
    QVERIFY(!form->lblSystemInfo->isVisibleTo(form));
    QCOMPARE(sentDescription(), QStringLiteral("1"));
}

// What goes on paper is the form as it looks, without Print and Done, at
// its real size.
void UserInfoSubmissionTest::printoutLeavesOutPrintAndDone()
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("form.pdf")));
    form->PrintOrder->hide();
    form->Cancel->hide();
    QString error;
    QVERIFY2(FormPrinter::printOn(printer, *form, &error), qPrintable(error));
    QVERIFY(QFileInfo(printer.outputFileName()).size() > 0);

    const QImage image = FormPrinter::render(*form, 300);
    QCOMPARE(image.size(), form->size() * 300 / 96);
    // A printer that reports less than screen resolution (PDF queues say 72)
    // still gets the whole form, not a corner of it; a very fine one does not
    // cost a huge image.
    const QImage coarse = FormPrinter::render(*form, 72);
    QCOMPARE(coarse.size(), form->size());
    QCOMPARE(coarse.pixelColor(form->Label2->geometry().bottomRight() - QPoint(2, 2)),
             form->Label2->palette().color(QPalette::Window));
    QCOMPARE(FormPrinter::render(*form, 1200).size(), image.size());
    image.save(QStringLiteral(HEXLORE_SCREENSHOT_DIR) + QStringLiteral("/userinfo-printout.png"));
    // Where Done sits, the form's background shows; Copy is still drawn.
    const QColor background = form->palette().color(QPalette::Window);
    auto insideCorner = [&](const QWidget *w) {
        return image.pixelColor((w->geometry().topLeft() + QPoint(4, 4)) * 300 / 96);
    };
    QCOMPARE(insideCorner(form->Cancel), background);
    QCOMPARE(insideCorner(form->PrintOrder), background);
    QVERIFY(insideCorner(form->cmdClipBoard[0]) != background);
    QVERIFY(insideCorner(form->cmdClipBoard[1]) != background);
}

// The launcher prints through the module beside it; when that is missing or
// is not the module, the reader is told which file and what to do.
void UserInfoSubmissionTest::printModuleFromFolder_data()
{
    // What the folder holds under the module's name: a copy of this file,
    // or the text itself when it is not a path.
    QTest::addColumn<QString>("content");
    QTest::addColumn<bool>("loads");
    const QString module = QCoreApplication::applicationDirPath() + u'/' +
                           QLatin1StringView(formprintmodule::kFileName);
    QTest::newRow("nothing") << QString() << false;
    QTest::newRow("a file that is not a library") << QStringLiteral("not a library\n") << false;
    QTest::newRow("another library, without the entry") << QStringLiteral(OTHER_LIBRARY) << false;
    QTest::newRow("the module") << module << true;
}

void UserInfoSubmissionTest::printModuleFromFolder()
{
    QFETCH(QString, content);
    QFETCH(bool, loads);
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString path = folder.filePath(QLatin1StringView(formprintmodule::kFileName));
    if (QFileInfo(content).isAbsolute()) {
        QVERIFY2(QFile::copy(content, path), qPrintable(content));
    } else if (!content.isEmpty()) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content.toUtf8());
    }

    const FormPrintLoader::Module module = FormPrintLoader::load(folder.path());

    if (loads) {
        QVERIFY2(module.functions && module.functions->print, qPrintable(module.error));
        QCOMPARE(module.error, QString());
        return;
    }
    QVERIFY(!module.functions);
    QVERIFY2(module.error.startsWith(QStringLiteral(
                 "Printing is not available: a part of Hexlore is missing or damaged.\n\n")),
             qPrintable(module.error));
    QVERIFY2(module.error.contains(QDir::toNativeSeparators(path)), qPrintable(module.error));
    QVERIFY2(module.error.endsWith(QStringLiteral("\n\nReinstall Hexlore to print the form.")),
             qPrintable(module.error));
}

void UserInfoSubmissionTest::startupRequest_data()
{
    QTest::addColumn<QString>("sent");
    QTest::addColumn<bool>("asks");
    QTest::newRow("first run, nothing stored") << QString() << true;
    QTest::newRow("stored 0") << QStringLiteral("0") << true;
    QTest::newRow("not a number reads as 0") << QStringLiteral("yes") << true;
    QTest::newRow("sent") << QStringLiteral("1") << false;
    QTest::newRow("any other number counts as sent") << QStringLiteral("2.5") << false;
}

void UserInfoSubmissionTest::startupRequest()
{
    QFETCH(QString, sent);
    QFETCH(bool, asks);
    if (!sent.isNull())
        QVERIFY(SaveSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent, sent));

    test::SeenMessage message;
    bool formShownAfterMessage = false;
    if (asks) {
        test::AcceptNextMessage(&message, [&] {
            // The form follows the message once it is dismissed.
            test::OnNextModal([&](QWidget *modal) {
                auto *shown = qobject_cast<UserInfo *>(modal);
                formShownAfterMessage = shown && message.seen;
                if (shown)
                    shown->Cancel->click();
                else
                    modal->close();
            });
        });
    }
    QWidget owner;
    RequestUserInfo(&owner);

    QCOMPARE(message.seen, asks);
    QCOMPARE(formShownAfterMessage, asks);
    if (asks) {
        QCOMPARE(message.title, QStringLiteral("Your Info Is Wanted!"));
        QCOMPARE(message.icon, int(QMessageBox::Warning));
        QCOMPARE(message.buttons, int(QMessageBox::Ok));
        QCOMPARE(message.text,
                 QStringLiteral("We want to know about you! Please fill-in and send in the User "
                                "Info form. You can print it and send it to us or use e-mail. If "
                                "you have WINSOCK loaded, you can e-mail right from the form!"));
        // Closing the form unsent leaves the flag as it was: asked again next time.
        QVERIFY(GetSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent) == sent);
    }
    // Only the form under test remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<UserInfo *>(w) || w == form);
}

HEXLORE_TEST_MAIN(UserInfoSubmissionTest)
#include "tst_UserInfoSubmission.moc"
