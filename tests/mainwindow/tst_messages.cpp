#include "TestEnvironment.h"
#include "core/EndProgram.h"
#include "core/WaitSeconds.h"
#include "mainwindow/GuiServices.h"
#include "mainwindow/IndexTab.h"
#include "mainwindow/MainWindow.h"
#include "userinfo/UserInfo.h"

#include <QAbstractButton>
#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QtTest>
#include <cstdio>

// The text of every message box the launcher shows, read from the boxes
// themselves: a screen reader is not at hand in the tests, and the X server
// only tells a window's title.
//
// Each case runs this very program again as a child that does what the reader
// would (starts the launcher, clicks a button) with the real message boxes of
// the window layer. The child reports each box it sees on standard output and
// answers it with OK, so a case that ends the program can be checked too.
using namespace hexlore;

namespace
{

constexpr char kScenarioVariable[] = "HEXLORE_MESSAGES_SCENARIO";

// --- the child

// Prints each message box (and the User Information form) as it is shown,
// then closes it as the reader would.
class BoxRecorder : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Show)
            return false;
        QJsonObject record;
        if (auto *box = qobject_cast<QMessageBox *>(watched)) {
            record.insert(QStringLiteral("icon"), iconName(box->icon()));
            record.insert(QStringLiteral("title"), box->windowTitle());
            record.insert(QStringLiteral("text"), box->text());
            record.insert(QStringLiteral("ok"), box->standardButtons() == QMessageBox::Ok);
            QTimer::singleShot(0, box, [box] { box->button(QMessageBox::Ok)->click(); });
        } else if (auto *form = qobject_cast<UserInfo *>(watched); form && form->isModal()) {
            // Asked for at start-up; the form shown alone is the one under test.
            record.insert(QStringLiteral("window"), QStringLiteral("UserInfo"));
            // Closed unsent, as with its close box.
            QTimer::singleShot(0, form, [form] { form->close(); });
        } else {
            return false;
        }
        std::printf("%s\n", QJsonDocument(record).toJson(QJsonDocument::Compact).constData());
        std::fflush(stdout);
        return false;
    }

private:
    static QString iconName(QMessageBox::Icon icon)
    {
        switch (icon) {
        case QMessageBox::Warning:
            return QStringLiteral("Warning");
        case QMessageBox::Critical:
            return QStringLiteral("Critical");
        case QMessageBox::Information:
            return QStringLiteral("Information");
        case QMessageBox::Question:
            return QStringLiteral("Question");
        case QMessageBox::NoIcon:
            break;
        }
        return QStringLiteral("none");
    }
};

template <typename W> W *topLevel()
{
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (auto *found = qobject_cast<W *>(w))
            return found;
    }
    qFatal("no such window");
}

void clickButton(QWidget *window, const QString &name)
{
    auto *button = window->findChild<QAbstractButton *>(name);
    if (!button)
        qFatal("no button %s", qPrintable(name));
    button->click();
}

// "main" (the launcher started without arguments), "main:BUTTON", "form:BUTTON"
// (the form alone, as with /USER) or "wait:SECONDS".
void runScenario(const QString &scenario)
{
    const QString what = scenario.section(QLatin1Char(':'), 0, 0);
    const QString detail = scenario.section(QLatin1Char(':'), 1);
    if (what == QLatin1String("main")) {
        FrmMain::showModeless();
        if (!detail.isEmpty()) {
            auto *window = topLevel<FrmMain>();
            if (detail.startsWith(QLatin1String("cmdEMail")))
                window->tabMain()->setCurrentIndex(1);
            clickButton(window, detail);
        }
    } else if (what == QLatin1String("form")) {
        UserInfo::showModeless();
        clickButton(topLevel<UserInfo>(), detail);
    } else if (what == QLatin1String("wait")) {
        qint16 seconds = qint16(detail.toInt());
        WaitSeconds(seconds);
    } else {
        qFatal("unknown scenario %s", qPrintable(scenario));
    }
}

[[noreturn]] void childMain(int argc, char **argv, const QString &scenario)
{
    // On the heap, as the launcher has it: ending at once may delete it.
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hexlore"));
    QApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    InstallGuiServices();
    qApp->installEventFilter(new BoxRecorder(qApp));
    runScenario(scenario);
    std::printf("{\"returned\":true}\n");
    EndProgram(0);
}

// --- the test

struct ChildRun {
    QStringList records; // one line per box or form, then "returned"
    int exitCode = -1;
    QByteArray errors; // the child's standard error, for a failure's message
};

QString record(const QString &icon, const QString &title, const QString &text)
{
    QJsonObject o{{QStringLiteral("icon"), icon},
                  {QStringLiteral("title"), title},
                  {QStringLiteral("text"), text},
                  {QStringLiteral("ok"), true}};
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

const QString kFormShown = QStringLiteral("{\"window\":\"UserInfo\"}");
const QString kReturned = QStringLiteral("{\"returned\":true}");

const QString kInfoWanted = record(
    QStringLiteral("Warning"), QStringLiteral("Your Info Is Wanted!"),
    QStringLiteral("We want to know about you! Please fill-in and send in the User Info form. You "
                   "can print it and send it to us or use e-mail. If you have WINSOCK loaded, you "
                   "can e-mail right from the form!"));

} // namespace

class TestMessages : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void messageBoxes_data();
    void messageBoxes();
    void runTimeError_data();
    void runTimeError();

private:
    // Runs a scenario in a child with user folders of its own under home.
    ChildRun runChild(const QString &scenario, const QString &home);
};

ChildRun TestMessages::runChild(const QString &scenario, const QString &home)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QLatin1String(kScenarioVariable), scenario);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // No print system to reach, whatever the machine has.
    env.insert(QStringLiteral("CUPS_SERVER"), home + QStringLiteral("/no-cups.sock"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::SeparateChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    ChildRun run;
    if (!child.waitForFinished(60000)) {
        child.kill();
        child.waitForFinished();
        return run;
    }
    const QList<QByteArray> lines = child.readAllStandardOutput().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith('{'))
            run.records << QString::fromUtf8(line);
    }
    run.exitCode = child.exitStatus() == QProcess::NormalExit ? child.exitCode() : -1;
    run.errors = child.readAllStandardError();
    return run;
}

void TestMessages::messageBoxes_data()
{
    QTest::addColumn<QString>("setup");
    QTest::addColumn<QString>("scenario");
    // %APP% the launcher's folder, %CONFIG% the config home, %ASIDE% the
    // name an unreadable settings file was kept under.
    QTest::addColumn<QStringList>("expected");

    const QString viewer =
        QStringLiteral("The help viewer %APP%/hexlore-help could not be started: "
                       "the file does not exist.");
    const QString viewerBox = record(QStringLiteral("Warning"), QStringLiteral("Hexlore"), viewer);
    QTest::newRow("first run asks for the User Information")
        << "first run"
        << "main" << QStringList{kInfoWanted, kFormShown, kReturned};
    QTest::newRow("Start Hexlore, no help viewer")
        << "sent"
        << "main:cmdNews(0)" << QStringList{viewerBox, kReturned};
    QTest::newRow("Order/Renew Your Subscription, no help viewer")
        << "sent"
        << "main:cmdNews(2)" << QStringList{viewerBox, kReturned};
    QTest::newRow("Order Hexlore Book, no help viewer")
        << "sent"
        << "main:cmdNews(3)" << QStringList{viewerBox, kReturned};
    QTest::newRow("Hexlore E-Mail, no mail program")
        << "sent"
        << "main:cmdEMail(0)"
        << QStringList{record(QStringLiteral("Warning"), QStringLiteral("Hexlore"),
                              QStringLiteral("The mail program %APP%/zozediza-32.exe could not be "
                                             "started: the file does not exist.")),
                       kReturned};
    QTest::newRow("E-Mail Now!, no mail program")
        << "sent"
        << "form:cmdClipBoard(1)"
        << QStringList{record(QStringLiteral("Warning"), QStringLiteral("Hexlore"),
                              QStringLiteral("The mail program zozediza-32.exe could not be "
                                             "started: the file does not exist.\n\n"
                                             "%APP%/zozediza-32.exe\n\n"
                                             "Your User Info is on the clipboard; you can paste it "
                                             "into a message to info@hexlore.example.")),
                       kReturned};
    QTest::newRow("Print, no print system")
        << "sent"
        << "form:PrintOrder"
        << QStringList{record(QStringLiteral("Warning"),
                              QStringLiteral("Unable To Print, Please Check Your Printer"),
                              QStringLiteral("No printers are installed, or the print system is "
                                             "not running.")),
                       kReturned};
    QTest::newRow("settings file unreadable at start")
        << "unreadable"
        << "main"
        << QStringList{record(QStringLiteral("Warning"), QStringLiteral("Hexlore"),
                              QStringLiteral("The settings file %CONFIG%/Brindlecote/Hexlore.conf "
                                             "could not be read. It has been kept as %ASIDE% and a "
                                             "new one started.")),
                       // What it held is gone for this run: a first run.
                       kInfoWanted, kFormShown, kReturned};
    QTest::newRow("settings cannot be saved")
        << "unwritable"
        << "form:cmdClipBoard(0)"
        << QStringList{record(QStringLiteral("Warning"), QStringLiteral("Hexlore"),
                              QStringLiteral("Hexlore could not save its settings to "
                                             "%CONFIG%/Brindlecote/Hexlore.conf: the file or its "
                                             "folder cannot be written (read-only, missing "
                                             "permission or a full disk).")),
                       kReturned};
}

void TestMessages::messageBoxes()
{
    QFETCH(QString, setup);
    QFETCH(QString, scenario);
    QFETCH(QStringList, expected);

    QTemporaryDir home;
    QVERIFY(home.isValid());
    const QString config = home.filePath(QStringLiteral("config"));
    const QString publisherFolder = config + QStringLiteral("/Brindlecote");
    const QString publisherFile = publisherFolder + QStringLiteral("/Hexlore.conf");
    QVERIFY(QDir().mkpath(config));
    auto write = [](const QString &path, const QByteArray &content) {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
    };
    if (setup == QLatin1String("sent") || setup == QLatin1String("unreadable")) {
        QVERIFY(QDir().mkpath(publisherFolder));
        QVERIFY(write(publisherFile, setup == QLatin1String("sent")
                                         ? QByteArray("[UserInfo]\nSent=1\n")
                                         : QByteArray("[UserInfo\nSent=1\n\x01 not a setting\n")));
    } else if (setup == QLatin1String("unwritable")) {
        // A file where the settings folder belongs: nobody, root included,
        // can write there.
        QVERIFY(write(publisherFolder, QByteArray()));
    }

    const ChildRun run = runChild(scenario, home.path());

    QString aside;
    const QStringList kept =
        QDir(publisherFolder).entryList({QStringLiteral("Hexlore.conf.unreadable-*")});
    if (kept.size() == 1)
        aside = publisherFolder + QLatin1Char('/') + kept.first();
    QStringList wanted;
    for (QString line : expected) {
        QJsonObject o = QJsonDocument::fromJson(line.toUtf8()).object();
        if (o.contains(QStringLiteral("text"))) {
            QString text = o.value(QStringLiteral("text")).toString();
            text.replace(QStringLiteral("%APP%"), QCoreApplication::applicationDirPath());
            text.replace(QStringLiteral("%CONFIG%"), config);
            text.replace(QStringLiteral("%ASIDE%"), aside);
            o.insert(QStringLiteral("text"), text);
            line = QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
        }
        wanted << line;
    }
    if (run.records != wanted)
        qWarning("the child's errors: %s", run.errors.constData());
    QCOMPARE(run.records, wanted);
    QCOMPARE(run.exitCode, 0);
}

// WaitSeconds computes its milliseconds in 16 bits: beyond 32 seconds that
// overflows, which the program reports as the classic run-time error and ends.
void TestMessages::runTimeError_data()
{
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<int>("exitCode");
    const QString overflow = record(QStringLiteral("Critical"), QStringLiteral("Hexlore"),
                                    QStringLiteral("Run-time error '6':\n\nOverflow"));
    QTest::newRow("33 seconds overflow") << 33 << QStringList{overflow} << 1;
    QTest::newRow("-33 seconds overflow") << -33 << QStringList{overflow} << 1;
    QTest::newRow("largest value overflows") << 32767 << QStringList{overflow} << 1;
    QTest::newRow("0 seconds returns at once") << 0 << QStringList{kReturned} << 0;
}

void TestMessages::runTimeError()
{
    QFETCH(int, seconds);
    QFETCH(QStringList, expected);
    QFETCH(int, exitCode);
    QTemporaryDir home;
    QVERIFY(home.isValid());
    const ChildRun run = runChild(QStringLiteral("wait:%1").arg(seconds), home.path());
    // Nothing after the report ran: no "returned", and the program ended.
    if (run.records != expected)
        qWarning("the child's errors: %s", run.errors.constData());
    QCOMPARE(run.records, expected);
    QCOMPARE(run.exitCode, exitCode);
}

int main(int argc, char **argv)
{
    const QString scenario = qEnvironmentVariable(kScenarioVariable);
    if (!scenario.isEmpty())
        childMain(argc, argv, scenario);
    hexlore::test::isolateUserDirs();
    QApplication app(argc, argv);
    TestMessages tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_messages.moc"
