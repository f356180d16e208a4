// The newsletter's keyword checker, run as the build runs it. qhelpgenerator
// accepts every broken project below without complaint, so the checker is
// all that stops a dead context number from shipping.
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTest>

class QhpCheckTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void check_data();
    void check();
};

void QhpCheckTest::check_data()
{
    QTest::addColumn<QString>("project");
    QTest::addColumn<int>("exitCode");
    // For a failing project this is a part of the error output to look for. Rows with exit code 0
    // leave it empty, as there the output must be empty too.
    QTest::addColumn<QString>("message");

    // The slash is joined to the macro by the compiler, so QHP_FIXTURES must expand to a string
    // literal.
    const QString fixtures = QStringLiteral(QHP_FIXTURES "/");
    QTest::newRow("the newsletter") << QStringLiteral(NEWSLETTER_PROJECT) << 0 << "";
    QTest::newRow("anchors and keywords without id")
            << fixtures + "good.qhp" << 0 << "";
    QTest::newRow("duplicate id") << fixtures + "duplicate-id.qhp" << 1
                                  << "duplicate-id.qhp:11: keyword \"Other\" repeats the context "
                                     "number 1107 of line 10";
    QTest::newRow("page listed but missing")
            << fixtures + "missing-page.qhp" << 1
            << "keyword \"Gone\" (id 1200) points at \"gone.html\", which does not exist";
    QTest::newRow("page not listed in the files")
            << fixtures + "unlisted-page.qhp" << 1
            << "keyword \"Other\" (id 1166) points at \"other.html\", which is not among";
    // The launcher asks for "129"; a keyword "0129" would never be found.
    QTest::newRow("id not in canonical decimal")
            << fixtures + "bad-id.qhp" << 1 << "has id \"0129\", which is not a decimal";
    QTest::newRow("project missing") << fixtures + "nosuch.qhp" << 1 << "cannot read the project";
}

void QhpCheckTest::check()
{
    QFETCH(QString, project);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    QProcess checker;
    // The path is passed as one argument without a shell, so blanks in it do no harm.
    checker.start(QStringLiteral(QHP_CHECK), {project});
    // This is also false when the checker could not be started.
    QVERIFY(checker.waitForFinished(60000));
    const QString errors = QString::fromUtf8(checker.readAllStandardError());
    // Checked before the exit code, which means nothing after a crash.
    QCOMPARE(checker.exitStatus(), QProcess::NormalExit);
    // On a mismatch the checker's own words become the failure message.
    QVERIFY2(checker.exitCode() == exitCode, qPrintable(errors));
    // Success must also be silent, so a warning with exit code 0 fails the test.
    if (exitCode == 0)
        QCOMPARE(errors, QString());
    else
        QVERIFY2(errors.contains(message), qPrintable(errors));
}

HEXLORE_TEST_GUILESS_MAIN(QhpCheckTest)
#include "tst_QhpCheck.moc"
