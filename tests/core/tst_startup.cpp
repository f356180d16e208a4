/*
 * Checks how a command line turns into a start-up choice, with a separate test for each step:
 * joining the arguments into one text, deciding an action from that text, and running the hook for
 * the chosen window. QtTest calls each _data method first and then runs the method it is named
 * after once per table row. The last test also reads the global gCommandArg, so it depends on Main
 * having run just before.
 */
#include "TestEnvironment.h"
#include "core/AppState.h"
#include "core/Startup.h"

#include <QtTest>

using namespace hexlore;

class TestStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void decide_data();
    void decide();
    void commandLineText_data();
    void commandLineText();
    void mainOpensTheChosenWindow_data();
    void mainOpensTheChosenWindow();
};

void TestStartup::decide_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("commandArg");
    QTest::addColumn<int>("action");
    const int end = int(StartAction::EndAtOnce), user = int(StartAction::UserInfoOnly),
              main = int(StartAction::MainWindow);
    QTest::newRow("empty") << "" << "" << main;
    QTest::newRow("one character") << "/" << "" << main;
    QTest::newRow("/sub") << "/sub" << "sub" << end;
    QTest::newRow("/Sub") << "/Sub" << "Sub" << end;
    QTest::newRow("/SUB") << "/SUB" << "SUB" << end;
    // The first character is dropped whatever it is, so SUB is read as UB, matches no known word
    // and falls through to the main window.
    QTest::newRow("SUB without a leading character") << "SUB" << "UB" << main;
    QTest::newRow("/USER") << "/USER" << "USER" << user;
    QTest::newRow("-USER") << "-USER" << "USER" << user;
    QTest::newRow("/user lower case") << "/user" << "user" << user;
    // The whole remainder has to match. The blank is kept, "USER " differs from "USER", and the
    // main window is chosen.
    QTest::newRow("/USER trailing blank") << "/USER " << "USER " << main;
    QTest::newRow("/USER INFO") << "/USER INFO" << "USER INFO" << main;
    QTest::newRow("/user info kept verbatim") << "/user info" << "user info" << main;
    QTest::newRow("/X") << "/X" << "X" << main;
    QTest::newRow("first character is a letter") << "xUSER" << "USER" << user;
    QTest::newRow("non-ASCII first character") << QStringLiteral("\u00e9SUB") << "SUB" << end;
}

void TestStartup::decide()
{
    QFETCH(QString, text);
    QFETCH(QString, commandArg);
    QFETCH(int, action);
    const StartDecision decision = DecideStart(text);
    QCOMPARE(decision.commandArg, commandArg);
    QCOMPARE(int(decision.action), action);
}

void TestStartup::commandLineText_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("text");
    QTest::newRow("program only") << QStringList{"hexlore"} << "";
    QTest::newRow("one argument") << QStringList{"hexlore", "/USER"} << "/USER";
    QTest::newRow("several joined by blanks") << QStringList{"hexlore", "/USER", "INFO"} << "/USER INFO";
    // Joining "/USER" and "" gives "/USER " with the blank at the end, a text that decide_data()
    // expects to open the main window.
    QTest::newRow("empty argument keeps its blank") << QStringList{"hexlore", "/USER", ""} << "/USER ";
}

void TestStartup::commandLineText()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, text);
    QCOMPARE(CommandLineText(arguments), text);
}

void TestStartup::mainOpensTheChosenWindow_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QString>("window");
    QTest::newRow("nothing") << "" << true << "main";
    QTest::newRow("/SUB") << "/SUB" << false << "";
    QTest::newRow("/USER") << "/USER" << true << "user";
    QTest::newRow("/X") << "/X" << true << "main";
}

void TestStartup::mainOpensTheChosenWindow()
{
    QFETCH(QString, text);
    QFETCH(bool, opened);
    QFETCH(QString, window);
    QString shown;
    // Both hooks write to shown by reference. It stays empty if neither runs, which is what the
    // /SUB row expects.
    const StartHooks hooks{[&] { shown = QStringLiteral("main"); },
                           [&] { shown = QStringLiteral("user"); }};
    QCOMPARE(Main(text, hooks), opened);
    QCOMPARE(shown, window);
    // This holds for /SUB too: the argument is stored even when no window opens.
    QCOMPARE(gCommandArg, text.mid(1));
}

HEXLORE_TEST_GUILESS_MAIN(TestStartup)
#include "tst_startup.moc"
