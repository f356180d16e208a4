/*
 * Checks two functions of the window layer without opening a window. choice_data() lists pairs of
 * stored texts with the page each should lead to; QtTest runs choice() once per row on
 * ChooseNewsletterPage. pageUrl() stands alone and checks parts of the download address.
 */
#include "TestEnvironment.h"
#include "mainwindow/Commands.h"

#include <QtTest>

using namespace hexlore;

// What "Start Hexlore" shows, from the two stored settings.
class TestCommands : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choice_data();
    void choice();
    void pageUrl();
};

void TestCommands::choice_data()
{
    QTest::addColumn<QString>("newMessage");
    QTest::addColumn<QString>("readNewIssue");
    QTest::addColumn<int>("show");
    QTest::addColumn<int>("context");
    const int message = int(NewsletterChoice::Show::Message);
    const int issue = int(NewsletterChoice::Show::NewIssue);
    const int whole = int(NewsletterChoice::Show::WholeFile);
    QTest::newRow("first run") << "0" << "0" << issue << 1107;
    QTest::newRow("later run") << "0" << "1" << whole << 0;
    QTest::newRow("message wins over the new issue") << "1200" << "0" << message << 1200;
    QTest::newRow("message after the issue was read") << "1200" << "1" << message << 1200;
    // Truncating would give 1107. Rounding half up and half to even both give 1108, so this row
    // does not tell those two apart.
    QTest::newRow("1107.5 opens 1108") << "1107.5" << "1" << message << 1108;
    QTest::newRow("non-numeric message reads as 0") << "soon" << "0" << issue << 1107;
    QTest::newRow("non-numeric flag reads as 0") << "0" << "yes" << issue << 1107;
    QTest::newRow("message too large for a context") << "1e12" << "1" << whole << 0;
}

void TestCommands::choice()
{
    QFETCH(QString, newMessage);
    QFETCH(QString, readNewIssue);
    QFETCH(int, show);
    QFETCH(int, context);
    const NewsletterChoice choice = ChooseNewsletterPage(newMessage, readNewIssue);
    QCOMPARE(int(choice.show), show);
    // For WholeFile the context is not compared; the 0 in those rows is only a filler.
    if (choice.show != NewsletterChoice::Show::WholeFile)
        QCOMPARE(choice.context, context);
}

void TestCommands::pageUrl()
{
    const QUrl url(NewsletterPageUrl());
    QVERIFY(url.isValid());
    QCOMPARE(url.scheme(), QStringLiteral("http"));
    QCOMPARE(url.path(), QStringLiteral("/vb/bc/hxlr.htm"));
}

HEXLORE_TEST_GUILESS_MAIN(TestCommands)
#include "tst_commands.moc"
