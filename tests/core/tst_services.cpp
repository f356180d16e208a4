/*
 * Checks the file, process and help viewer helpers, using real files and a real child process
 * where they touch the disk. initTestCase fills one temporary folder before the other tests run,
 * and the tables for FileExists and StartProgram name entries relative to it. A change to those
 * entries therefore changes what several rows mean. The folder's own name is awkward on purpose,
 * so paths built from it also test quoting.
 */
#include "TestEnvironment.h"
#include "core/FileSystem.h"
#include "core/HelpRequests.h"
#include "core/ProgramStarter.h"

#include <QtTest>

using namespace hexlore;

class TestServices : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void trailingSeparator_data();
    void trailingSeparator();
    void appFolderIsTheExecutablesFolder();
    void fileExists_data();
    void fileExists();
    void startProgramPassesArgumentsVerbatim();
    void startProgramFailures_data();
    void startProgramFailures();
    void helpViewerArguments_data();
    void helpViewerArguments();

private:
    // If a shell ever expanded this name, the command inside it would create a file called x,
    // which startProgramPassesArgumentsVerbatim looks for. QTemporaryDir replaces the final XXXXXX
    // with characters that make the name unique.
    QTemporaryDir m_dir{QDir::tempPath() + QStringLiteral("/hexlore services $(touch x); 'q' \"d\" \u00e9-XXXXXX")};
};

void TestServices::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QDir d(m_dir.path());
    QVERIFY(d.mkdir(QStringLiteral("folder")));
    // A folder whose only file differs in case from the name the program uses.
    QVERIFY(d.mkdir(QStringLiteral("case")));
    // Opening for writing creates each file empty. The folder "case" has to exist by now, because
    // QFile does not create parent folders.
    for (const char *name : {"issuegrab.exe", ".hidden", "a b.txt", "case/IssueGrab.exe"}) {
        QFile f(d.filePath(QLatin1String(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
}

void TestServices::trailingSeparator_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("result");
    // The root already ends in its separator, so adding another would give "//".
    QTest::newRow("root stays single") << "/" << "/";
    QTest::newRow("no separator") << "/opt/hexlore" << "/opt/hexlore/";
    QTest::newRow("already one") << "/opt/hexlore/" << "/opt/hexlore/";
}

void TestServices::trailingSeparator()
{
    QFETCH(QString, folder);
    QFETCH(QString, result);
    QCOMPARE(WithTrailingSeparator(folder), result);
}

void TestServices::appFolderIsTheExecutablesFolder()
{
    QCOMPARE(AppFolder(), QCoreApplication::applicationDirPath() + QLatin1Char('/'));
}

void TestServices::fileExists_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("exists");
    QTest::newRow("ordinary file") << "issuegrab.exe" << true;
    QTest::newRow("name with a blank") << "a b.txt" << true;
    QTest::newRow("wildcard matching a file") << "issue*.exe" << true;
    QTest::newRow("wildcard matching nothing") << "nothing*" << false;
    QTest::newRow("missing file") << "zozediza-32.exe" << false;
    QTest::newRow("folder") << "folder" << false;
    // initTestCase made this file, so the false comes from its leading dot and not from its
    // absence.
    QTest::newRow("hidden file") << ".hidden" << false;
    QTest::newRow("inside a missing folder") << "missing/issuegrab.exe" << false;
    // The path goes through an ordinary file as if it were a folder, which must give false and not
    // an error.
    QTest::newRow("file used as a folder") << "issuegrab.exe/x" << false;
    QTest::newRow("empty name") << "" << false;
    // Names are exact: only the very same spelling counts.
    QTest::newRow("same name, other case") << "case/issuegrab.exe" << false;
    QTest::newRow("same name, upper case") << "case/ISSUEGRAB.EXE" << false;
    QTest::newRow("name as spelt") << "case/IssueGrab.exe" << true;
    // The reverse of the rows above: here the file on disk is in lower case and the name asked for
    // is not.
    QTest::newRow("lower-case file, mixed-case name") << "IssueGrab.exe" << false;
    QTest::newRow("wildcard in another case") << "case/issue*.exe" << false;
    QTest::newRow("wildcard in the file's case") << "case/Issue*.exe" << true;
    QTest::newRow("single-character wildcard") << "case/Issue?rab.exe" << true;
    QTest::newRow("character class") << "case/[Ii]ssueGrab.exe" << true;
    QTest::newRow("folder in another case") << "CASE/IssueGrab.exe" << false;
}

void TestServices::fileExists()
{
    QFETCH(QString, name);
    QFETCH(bool, exists);
    QCOMPARE(FileExists(m_dir.filePath(name)), exists);
    QVERIFY(!FileExists(QString()));
    QVERIFY(!FileExists(QStringLiteral("/no/such/drive/file")));
    // The length is passed because fromUtf16 would otherwise stop at the null character and test
    // only "bad". The eight units are three letters, the null and four letters.
    QVERIFY(!FileExists(QString::fromUtf16(u"bad\0path", 8)));
}

void TestServices::startProgramPassesArgumentsVerbatim()
{
    // A companion that records its arguments, in a folder whose name holds
    // blanks, quotes and shell syntax: nothing but the program may run.
    const QString program = m_dir.filePath(QStringLiteral("zozediza-32.exe"));
    const QString record = m_dir.filePath(QStringLiteral("args.txt"));
    {
        QFile f(program);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The script writes one argument per line to args.tmp and then renames it to args.txt. The
        // wait below looks for args.txt, so it cannot find a half-written record.
        f.write("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args.tmp\"\n"
                "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args.txt\"\n");
        // The script must be closed before it is started: this flushes its text, and Linux refuses
        // to execute a file that is still open for writing.
        f.close();
        f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
    }
    QString error;
    QVERIFY2(StartProgram(program, {QStringLiteral("USER"), QStringLiteral("INFO")}, &error),
             qPrintable(error));
    // The child runs on its own, so its record can appear some time after StartProgram has
    // returned.
    QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(record), 10000);
    QFile f(record);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("USER\nINFO\n"));
    // A command run from the folder's name would leave x in the current folder. Both that folder
    // and the temporary one are checked.
    QVERIFY(!QFileInfo::exists(m_dir.filePath(QStringLiteral("x"))));
    QVERIFY(!QFileInfo::exists(QStringLiteral("x")));
}

// The reason is only a part of the message, so the rest of its wording can change without breaking
// these rows. "a b.txt" exists but was never given the right to execute.
void TestServices::startProgramFailures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("reason");
    QTest::newRow("missing") << "missing.exe" << "does not exist";
    QTest::newRow("not executable") << "a b.txt" << "not executable";
    QTest::newRow("a folder") << "folder" << "not a file";
}

void TestServices::startProgramFailures()
{
    QFETCH(QString, name);
    QFETCH(QString, reason);
    QString error;
    QVERIFY(!StartProgram(m_dir.filePath(name), {}, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
}

void TestServices::helpViewerArguments_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("hasContext");
    QTest::addColumn<int>("context");
    QTest::addColumn<QStringList>("arguments");
    // The "--" ends the options, so the file after it is taken as a name even if it begins with a
    // dash.
    QTest::newRow("topic") << "/opt/hx/hxlr32.bch" << true << 1107
                           << QStringList{"--owner", "42", "--context", "1107", "--", "/opt/hx/hxlr32.bch"};
    QTest::newRow("whole file") << "/opt/hx/hxlr32.bch" << false << 0
                                << QStringList{"--owner", "42", "--", "/opt/hx/hxlr32.bch"};
    QTest::newRow("negative context") << "/h.bch" << true << -5
                                      << QStringList{"--owner", "42", "--context", "-5", "--", "/h.bch"};
}

void TestServices::helpViewerArguments()
{
    QFETCH(QString, file);
    QFETCH(bool, hasContext);
    QFETCH(int, context);
    QFETCH(QStringList, arguments);
    // The owner is 42 in every row, matching the "42" in the expected lists. Without a context an
    // empty optional is passed, and the expected list then has no "--context" at all.
    QCOMPARE(HelpViewerArguments(file, 42, hasContext ? std::optional<qint32>(context) : std::nullopt),
             arguments);
    QCOMPARE(HelpViewerPath(), AppFolder() + QStringLiteral("hexlore-help"));
}

HEXLORE_TEST_GUILESS_MAIN(TestServices)
#include "tst_services.moc"
