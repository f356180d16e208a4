/*
 * Saves and reads settings through real files, some of them written by the tests themselves or by
 * a child process to stand for outside changes. The reporter installed in initTestCase collects
 * each message in m_reports, and init empties that list before every test and data row, so a count
 * covers one run only. The files and the shared store last for the whole program, so each test
 * uses application names of its own. A name such as "Brindlecote\Empty" maps to
 * Brindlecote/Empty.conf under the configuration folder.
 */
#include "TestEnvironment.h"
#include "messages/Messages.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"

#include <QtTest>

using namespace hexlore;

// Drives the real settings files in this test's own XDG_CONFIG_HOME.
class TestSettingsStore : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void filesAndSections_data();
    void filesAndSections();
    void defaultsOnAnEmptyStore();
    void valueWrittenByAnotherProcessIsRead();
    void saveIsOnDiskWhenItReturns();
    void unparsableFileIsKeptAsideAndReplaced_data();
    void unparsableFileIsKeptAsideAndReplaced();
    void listLikeValuesReadAsWritten();
    void failedSaveIsReportedWithThePath();

private:
    // Read from the environment at each call. The test's main sets the variable before any of this
    // runs, so the path lies in the temporary folder.
    QString configHome() const { return qEnvironmentVariable("XDG_CONFIG_HOME"); }
    QString readWithCat(const QString &path) const;

    // Texts reported since the last init(), oldest first.
    QStringList m_reports;
};

void TestSettingsStore::initTestCase()
{
    // The lambda captures this, so the reporter can be used only as long as the test object lives.
    // The icon and the second argument are dropped.
    SetMessageReporter([this](MessageIcon, const QString &, const QString &text) {
        m_reports << text;
    });
}

void TestSettingsStore::init()
{
    m_reports.clear();
}

// A separate process reads the file, so the result shows what is on disk and not what QSettings
// holds in this process. A missing file or a timeout gives an empty text, on which the callers'
// contains() checks fail.
QString TestSettingsStore::readWithCat(const QString &path) const
{
    QProcess cat;
    cat.start(QStringLiteral("cat"), {path});
    if (!cat.waitForFinished(10000))
        return {};
    return QString::fromUtf8(cat.readAllStandardOutput());
}

void TestSettingsStore::filesAndSections_data()
{
    QTest::addColumn<QString>("app");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("line");
    QTest::newRow("publisher flag") << QString(keys::kAppPublisher) << "UserInfo" << "Sent"
                                    << "Brindlecote/Hexlore.conf" << "[UserInfo]";
    QTest::newRow("publisher setting") << QString(keys::kAppPublisher) << "Settings"
                                       << "ReadNewIssue" << "Brindlecote/Hexlore.conf"
                                       << "[Settings]";
    // QSettings writes the blank in a section name as %20, so the line to look for differs from
    // the section passed in.
    QTest::newRow("window metrics") << QString(keys::kAppTitle) << "Window Metrics"
                                    << "Hexlore '97 Left" << "Hexlore.conf" << "[Window%20Metrics]";
}

void TestSettingsStore::filesAndSections()
{
    QFETCH(QString, app);
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, file);
    QFETCH(QString, line);
    // The blank and the accented letter show that such text survives being written and read.
    const QString value = QStringLiteral("1860 \u00e9");
    QVERIFY(SaveSetting(app, section, key, value));
    const QString path = configHome() + QLatin1Char('/') + file;
    QCOMPARE(SettingsStore::instance().fileName(app), path);
    const QString contents = readWithCat(path);
    // The whole file contents are shown on failure, since the section may be there in another
    // form.
    QVERIFY2(contents.contains(line), qPrintable(contents));
    QCOMPARE(GetSetting(app, section, key), value);
    QVERIFY(m_reports.isEmpty());
}

void TestSettingsStore::defaultsOnAnEmptyStore()
{
    const QString app = QStringLiteral("Brindlecote\\Empty");
    QCOMPARE(GetSetting(app, QStringLiteral("Settings"), QStringLiteral("NewMessage"),
                        QStringLiteral("0")),
             QStringLiteral("0"));
    // Without a default the result is empty. QCOMPARE treats a null and an empty QString as equal,
    // so this does not tell them apart.
    QCOMPARE(GetSetting(app, QStringLiteral("Window Metrics"), QStringLiteral("X Left")), QString());
    // Reading alone must not create the file.
    QVERIFY(!QFileInfo::exists(configHome() + QStringLiteral("/Brindlecote/Empty.conf")));
}

void TestSettingsStore::valueWrittenByAnotherProcessIsRead()
{
    // A companion program drops a new message into the file while we run.
    const QString app = QStringLiteral("Brindlecote\\Companion");
    // This first read happens while the file does not exist. The later one must therefore look at
    // the disk again and not repeat the earlier answer.
    QCOMPARE(GetSetting(app, QStringLiteral("Settings"), QStringLiteral("NewMessage"),
                        QStringLiteral("0")),
             QStringLiteral("0"));
    const QString path = configHome() + QStringLiteral("/Brindlecote/Companion.conf");
    // The shell's redirection creates the file but not its folder.
    QDir().mkpath(QFileInfo(path).path());
    QProcess writer;
    // The path is passed as $1, after an "sh" that fills $0, so the shell does not parse it as
    // part of the script.
    writer.start(QStringLiteral("sh"),
                 {QStringLiteral("-c"),
                  QStringLiteral("printf '[Settings]\\nNewMessage=1200\\n' > \"$1\""),
                  QStringLiteral("sh"), path});
    QVERIFY(writer.waitForFinished(10000));
    // waitForFinished() also succeeds for a script that failed, so the exit code is checked as
    // well.
    QCOMPARE(writer.exitCode(), 0);
    QCOMPARE(GetSetting(app, QStringLiteral("Settings"), QStringLiteral("NewMessage"),
                        QStringLiteral("0")),
             QStringLiteral("1200"));
}

void TestSettingsStore::saveIsOnDiskWhenItReturns()
{
    const QString app = QStringLiteral("Brindlecote\\Durable");
    const QString path = configHome() + QStringLiteral("/Brindlecote/Durable.conf");
    // The first round creates the file and the second replaces a value in it. Both must be on disk
    // as soon as SaveSetting returns, without a sync by the test.
    for (const char *value : {"1", "2"}) {
        QVERIFY(SaveSetting(app, QStringLiteral("UserInfo"), QStringLiteral("Sent"),
                            QLatin1String(value)));
        QVERIFY(readWithCat(path).contains(QStringLiteral("Sent=") + QLatin1String(value)));
    }
}

// Each row is the full contents of a settings file that the store must refuse. The bytes matter,
// because the test compares the file kept aside with them.
void TestSettingsStore::unparsableFileIsKeptAsideAndReplaced_data()
{
    QTest::addColumn<QByteArray>("garbage");
    QTest::newRow("unterminated section") << QByteArray("[UserInfo\nSent=1\n\x01\x02\xff not a setting\n");
    // Qt parses a section's lines only when a key is first looked up.
    QTest::newRow("line without equals") << QByteArray("[UserInfo]\nSent=1\nnot a setting\n");
    // Parses, but Qt would write it back in a form it cannot read.
    QTest::newRow("empty key in a subgroup") << QByteArray("[a\\b]\n=1\n");
    // A key of an empty section answers for the top-level key of its name,
    // whose value a save of anything else then changes.
    QTest::newRow("key in an empty section") << QByteArray("Sent=\n[]\nSent=,\n");
    // Qt would rebuild this value from a binary stream; a damaged one made it
    // take gigabytes. Never written by this program.
    QTest::newRow("streamed value") << QByteArray(
            "[General]\nx = @Variant(\\0\\0\\0\\N10__cxxabiv120__si_class_type_in)\n");
}

// Follows one refused file through its whole course: the read gives the default, one report names
// the file, the old bytes are kept under a new name, and a later save starts a usable file at the
// old path.
void TestSettingsStore::unparsableFileIsKeptAsideAndReplaced()
{
    QFETCH(QByteArray, garbage);
    const QString dir = configHome() + QStringLiteral("/Brindlecote");
    QDir().mkpath(dir);
    // The function runs once per row in the same process, so the counter must outlive a call. It
    // gives the rows Broken1, Broken2 and so on; with a shared name, files kept aside by earlier
    // rows would be counted too.
    static int round = 0;
    const QString name = QStringLiteral("Broken%1").arg(++round);
    const QString path = dir + QLatin1Char('/') + name + QStringLiteral(".conf");
    {
        // The inner block closes the file, so its bytes are written out before the store opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(garbage);
    }
    const QString app = QStringLiteral("Brindlecote\\") + name;
    // Some rows contain Sent=1, yet the default 0 comes back: nothing is salvaged from a refused
    // file.
    QCOMPARE(GetSetting(app, QStringLiteral("UserInfo"), QStringLiteral("Sent"), QStringLiteral("0")),
             QStringLiteral("0"));
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains(path), qPrintable(m_reports.first()));

    // The end of the name is left open by the pattern. Exactly one match means that the file was
    // set aside once.
    const QStringList aside = QDir(dir).entryList({name + QStringLiteral(".conf.unreadable-*")});
    QCOMPARE(aside.size(), 1);
    QFile kept(dir + QLatin1Char('/') + aside.first());
    QVERIFY(kept.open(QIODevice::ReadOnly));
    QCOMPARE(kept.readAll(), garbage);

    QVERIFY(SaveSetting(app, QStringLiteral("UserInfo"), QStringLiteral("Sent"), QStringLiteral("1")));
    QVERIFY(readWithCat(path).contains(QStringLiteral("Sent=1")));
}

void TestSettingsStore::listLikeValuesReadAsWritten()
{
    // A text of ours that looks like a streamed value is written escaped and
    // read back as it was.
    QVERIFY(SaveSetting(QStringLiteral("Brindlecote\\Escaped"), QStringLiteral("S"),
                        QStringLiteral("v"), QStringLiteral("@Variant(x) and a=@Variant(y)")));
    SettingsStore::instance().syncAll();
    QCOMPARE(GetSetting(QStringLiteral("Brindlecote\\Escaped"), QStringLiteral("S"), QStringLiteral("v")),
             QStringLiteral("@Variant(x) and a=@Variant(y)"));
    // The saved text holds @Variant( at its start and again after an equals sign. Neither may make
    // the program's own file count as one with streamed values, which would be refused.
    QVERIFY(!SettingsStore::holdsStreamedValues(
            readWithCat(configHome() + QStringLiteral("/Brindlecote/Escaped.conf")).toUtf8()));
    QCOMPARE(m_reports.size(), 0);

    // Unquoted commas make Qt read a list; the text must not change when an
    // unrelated save writes the file back.
    const QString dir = configHome() + QStringLiteral("/Brindlecote");
    QDir().mkpath(dir);
    {
        QFile file(dir + QStringLiteral("/Lists.conf"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The "@" in the second list matters because QSettings uses a leading "@" to mark special
        // values and doubles it when writing plain text.
        file.write("[S]\nplain=a, b\nat=a, @b\n");
    }
    const QString app = QStringLiteral("Brindlecote\\Lists");
    const QString plain = GetSetting(app, QStringLiteral("S"), QStringLiteral("plain"));
    const QString at = GetSetting(app, QStringLiteral("S"), QStringLiteral("at"));
    QCOMPARE(plain, QStringLiteral("a, b"));
    QCOMPARE(at, QStringLiteral("a, @b"));
    QVERIFY(SaveSetting(app, QStringLiteral("S"), QStringLiteral("other"), QStringLiteral("1")));
    // A separate store object reads the values back, so the comparison rests on the rewritten file
    // and not on what the shared store remembers.
    SettingsStore fresh;
    QCOMPARE(fresh.get(app, QStringLiteral("S"), QStringLiteral("plain")), plain);
    QCOMPARE(fresh.get(app, QStringLiteral("S"), QStringLiteral("at")), at);
    QVERIFY(m_reports.isEmpty());
}

void TestSettingsStore::failedSaveIsReportedWithThePath()
{
    // A file where the store's folder should be: no user, root included, can
    // write there.
    const QString blocker = configHome() + QStringLiteral("/Blocked");
    {
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // The part before the backslash becomes the folder, so it has to match the name of the
    // blocking file.
    const QString app = QStringLiteral("Blocked\\Hexlore");
    QVERIFY(!SaveSetting(app, QStringLiteral("UserInfo"), QStringLiteral("Sent"), QStringLiteral("1")));
    // One failed save gives one report, not one for each step that fails.
    QCOMPARE(m_reports.size(), 1);
    QVERIFY2(m_reports.first().contains(blocker + QStringLiteral("/Hexlore.conf")),
             qPrintable(m_reports.first()));
    // The failed value is not passed off as stored.
    QCOMPARE(GetSetting(app, QStringLiteral("UserInfo"), QStringLiteral("Sent"), QStringLiteral("0")),
             QStringLiteral("0"));
    // Once the way is clear again, saving works.
    QVERIFY(QFile::remove(blocker));
    QVERIFY(SaveSetting(app, QStringLiteral("UserInfo"), QStringLiteral("Sent"), QStringLiteral("1")));
    // The count is still the one from the failed save, so the successful save reported nothing.
    QCOMPARE(m_reports.size(), 1);
}

HEXLORE_TEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
