// The real hexlore-publish, as an editor or a script runs it: keygen, build
// and release into a site in a temporary folder, checked from the files it
// leaves and its exit statuses (the manual page's table).
#include "delivery/Feed.h"
#include "delivery/IssueIdentity.h"
#include "delivery/IssueStamp.h"
#include "delivery/Minisign.h"

#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

using namespace hexlore::delivery;

namespace {

// Exit statuses as the manual page lists them.
enum Status {
    Ok = 0,
    Usage = 2,
    // The tests expect this for a project, an issue file or a secret key that is missing.
    CannotRead = 3,
    ProjectRefused = 4,
    GeneratorFailed = 5,
    KeyRefused = 6,
    IssueMismatch = 7,
    NotNewer = 8,
    // Expected when the site's present feed does not verify with the given key, whether the key or
    // the feed is the odd one out.
    SiteRefused = 9,
    CannotWrite = 10,
    WouldOverwrite = 11
};

// A run that was killed, did not start or ran out of time keeps status -1, which matches no entry
// of Status.
struct Run {
    int status = -1;
    // Set only when the process ended by a crash or signal. A timeout leaves it false, so the kill
    // test then fails on the status instead of taking the run for a kill.
    bool killed = false;
    QString out;
    QString err;
};

// Runs the program to its end and collects its output. The entries of environment are NAME=value
// pairs laid over the test's own environment, so an empty list passes that on unchanged.
Run publish(const QStringList &arguments, const QStringList &environment = {})
{
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Splits at the first equals sign only: "ASAN_OPTIONS=verify_asan_link_order=0" sets
    // ASAN_OPTIONS to "verify_asan_link_order=0".
    for (const QString &pair : environment)
        env.insert(pair.section(QLatin1Char('='), 0, 0), pair.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HEXLORE_PUBLISH), arguments);
    if (!p.waitForFinished(120000))
        return {};
    Run run;
    run.killed = p.exitStatus() == QProcess::CrashExit;
    // An exit code has a meaning only after a normal exit.
    run.status = run.killed ? -1 : p.exitCode();
    run.out = QString::fromLocal8Bit(p.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(p.readAllStandardError());
    return run;
}

// A file that cannot be opened reads as empty, so callers that must tell the two apart check for
// existence or content as well.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Replaces earlier content. A short write counts as failure, and the file is closed when f goes
// out of scope, before the caller starts a process that reads it.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray sha256Hex(const QString &path)
{
    return QCryptographicHash::hash(readFile(path), QCryptographicHash::Sha256).toHex();
}

// A copy of the sample newsletter's project with text replaced in its .qhp.
QString makeProject(const QString &dir, const QList<QPair<QByteArray, QByteArray>> &edits)
{
    const QString source = QStringLiteral(NEWSLETTER_PAGES);
    // Walks the subfolders too, and the relative path keeps each file at the same place below dir,
    // where the project's references expect it.
    QDirIterator it(source, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString from = it.next();
        const QString to = dir + QLatin1Char('/') + QDir(source).relativeFilePath(from);
        // QFile::copy does not create folders, so the target's folder has to exist first.
        QDir().mkpath(QFileInfo(to).absolutePath());
        QFile::copy(from, to);
    }
    const QString qhp = dir + QStringLiteral("/hxlr32.qhp");
    QByteArray text = readFile(qhp);
    // Edits apply in order, each to the result of the one before, and replace every occurrence.
    // One that finds no match gives a warning and leaves the text as it was.
    for (const auto &[from, to] : edits) {
        if (!text.contains(from))
            qWarning("project edit does not apply: %s", from.constData());
        text.replace(from, to);
    }
    // QFile::copy carries over the source's permissions. A project copied from a read-only source
    // tree could not be rewritten without this step.
    QFile::setPermissions(qhp, QFile::ReadOwner | QFile::WriteOwner);
    writeFile(qhp, text);
    return qhp;
}

// What a reader would check: the feed and its signature agree, and the stamp
// names the feed's newest item. Returns that item's number, or 0.
int servedNumber(const QString &site, const PublicKey &key)
{
    // The same bytes are verified and then parsed, so the answer is about one state of the feed
    // even if the file were to change in between.
    const QByteArray feedBytes = readFile(site + QStringLiteral("/feed.xml"));
    QString error;
    const auto comment =
        verifySignature(key, feedBytes, readFile(site + QStringLiteral("/feed.xml.minisig")), &error);
    if (!comment) {
        qWarning("feed and signature disagree: %s", qPrintable(error));
        return 0;
    }
    // The signature's trusted comment carries the stamp, so it is parsed only after the signature
    // has been verified.
    const auto stamp = parseStamp(*comment);
    const auto feed = parseFeed(feedBytes, QUrl(), &error);
    // The first item is the newest. Volume and number must both match, since numbers can repeat
    // from one volume to another.
    if (!stamp || !feed || feed->items.isEmpty() || feed->items.first().number != stamp->number ||
        feed->items.first().volume != stamp->volume) {
        qWarning("the stamp does not name the feed's newest item");
        return 0;
    }
    return stamp->number;
}

} // namespace

// Two folders with different lifetimes carry the tests. m_issues lasts for the whole run and holds
// the key pair and the built issues; m_dir is replaced before each test and holds its site and
// scratch files. A typical test calls releaseFirstIssue() to set up a site with Volume 7, Number
// 3, runs publish() for the step under test, and then judges the exit status and the files left
// behind.
class TestPublish : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void commandLine_data();
    void commandLine();
    void keygen();
    void keygenNeverOverwrites();
    void buildNewsletter();
    void buildRefuses_data();
    void buildRefuses();
    void buildWithoutGenerator();
    void releaseAddsItems();
    void releaseRefuses_data();
    void releaseRefuses();
    void releaseSurvivesAKillAtEveryStep();
    void releaseIntoReadOnlySite();

private:
    QString builtIssue(int number, int volume = 7);
    // Valid only once init() has run. initTestCase comes earlier, while m_dir is still null, and
    // so works in m_issues.
    QString path(const QString &name) const { return m_dir->filePath(name); }
    bool releaseFirstIssue();

    // Assigning a new folder deletes the previous one with everything in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    QTemporaryDir m_issues;
    QString m_keyDir;
    // Empty until initTestCase has read the key. If that fails, Qt Test runs none of the test
    // functions, so they may dereference it.
    std::optional<PublicKey> m_key;
};

// The umask is inherited by the programs started from here. With 022 a public file comes out
// readable by group and others, which the permission check in keygen() relies on.
void TestPublish::initTestCase()
{
    ::umask(022);
    QVERIFY(m_issues.isValid());
    // One key for the whole run; each test gets a fresh site.
    m_keyDir = m_issues.filePath(QStringLiteral("keys"));
    const Run run = publish({QStringLiteral("keygen"), m_keyDir});
    QVERIFY2(run.status == Ok, qPrintable(run.err));
    QString error;
    m_key = readPublicKeyFile(m_keyDir + QStringLiteral("/hexlore.pub"), &error);
    QVERIFY2(m_key, qPrintable(error));
}

// Qt Test calls this before each test function and again before each data row, so rows do not see
// each other's sites.
void TestPublish::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

// The sample newsletter, built by hexlore-publish as another issue.
QString TestPublish::builtIssue(int number, int volume)
{
    // The name holds volume and number, so the file doubles as a cache: builtIssue(9, 6) is kept
    // as hexlore-6-9.bch, and later calls return it without a build. Repeated calls thus give
    // identical bytes, which the checksum comparisons need.
    const QString out = m_issues.filePath(QStringLiteral("hexlore-%1-%2.bch").arg(volume).arg(number));
    if (QFileInfo::exists(out))
        return out;
    QTemporaryDir project;
    // The edits look for Volume 7, Number 3, the values in the sample project. For issue 3 itself
    // they replace the text with the same text.
    const QString qhp = makeProject(
        project.path(),
        {{"<metaData name=\"volume\" value=\"7\"/>",
          "<metaData name=\"volume\" value=\"" + QByteArray::number(volume) + "\"/>"},
         {"<metaData name=\"number\" value=\"3\"/>",
          "<metaData name=\"number\" value=\"" + QByteArray::number(number) + "\"/>"}});
    const Run run = publish({QStringLiteral("build"), qhp, out});
    // The path is returned even after a failed build. The warning then explains why the caller's
    // release fails.
    if (run.status != Ok)
        qWarning("build failed: %s", qPrintable(run.err));
    return out;
}

// Returns a bool because QVERIFY can only be used in a function returning void; callers wrap the
// call in QVERIFY.
bool TestPublish::releaseFirstIssue()
{
    // The fixed date and the absence of --message are checked again in releaseAddsItems.
    const Run run = publish({"release", "--site", path("site"), "--key",
                             m_keyDir + "/hexlore.key", "--volume", "7", "--number", "3", "--date",
                             "2026-11-01", builtIssue(3)});
    if (run.status != Ok)
        qWarning("first release failed: %s", qPrintable(run.err));
    return run.status == Ok;
}

// Names such as "f", "k" and "x.qhp" need not exist. Expecting Usage and not CannotRead means that
// the arguments are judged before any file is opened.
void TestPublish::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("status");
    QTest::newRow("no command") << QStringList{} << int(Usage);
    QTest::newRow("unknown command") << QStringList{"sign"} << int(Usage);
    QTest::newRow("help") << QStringList{"--help"} << int(Ok);
    QTest::newRow("keygen without a folder") << QStringList{"keygen"} << int(Usage);
    QTest::newRow("build without output") << QStringList{"build", "x.qhp"} << int(Usage);
    QTest::newRow("release without --site")
        << QStringList{"release", "--key", "k", "--volume", "7", "--number", "4", "f"}
        << int(Usage);
    QTest::newRow("release, volume zero")
        << QStringList{"release", "--site", "s", "--key", "k", "--volume", "0", "--number", "4", "f"}
        << int(Usage);
    // Well formed, but February has no 30th day, so a check of the pattern alone would let it
    // through.
    QTest::newRow("release, impossible date")
        << QStringList{"release", "--site", "s", "--key", "k", "--volume", "7", "--number", "4",
                       "--date", "2026-02-30", "f"}
        << int(Usage);
    QTest::newRow("release, message not a number")
        << QStringList{"release", "--site", "s", "--key", "k", "--volume", "7", "--number", "4",
                       "--message", "new", "f"}
        << int(Usage);
    QTest::newRow("release, two files")
        << QStringList{"release", "--site", "s", "--key", "k", "--volume", "7", "--number", "4",
                       "f", "g"}
        << int(Usage);
    QTest::newRow("release, unknown option")
        << QStringList{"release", "--force", "--site", "s", "--key", "k", "--volume", "7",
                       "--number", "4", "f"}
        << int(Usage);
}

void TestPublish::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    const Run run = publish(arguments);
    QCOMPARE(run.status, status);
    // Help that was asked for belongs on standard output; after a mistake the usage text goes to
    // standard error.
    QVERIFY((status == Ok ? run.out : run.err).contains(QStringLiteral("usage")));
}

void TestPublish::keygen()
{
    // Neither "new" nor "keys" exists yet, so keygen has to create the parent folder as well.
    const QString dir = path("new/keys");
    const Run run = publish({"keygen", dir});
    QVERIFY2(run.status == Ok, qPrintable(run.err));
    // Qt gives owner, current user, group and others one hex digit each. The test owns the file,
    // so owner and user agree: mode 0600 reads as 0x6600, and the public key's 0644 as 0x6644.
    QCOMPARE(QFileInfo(dir + "/hexlore.key").permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    QCOMPARE(QFileInfo(dir + "/hexlore.pub").permissions() & 0x7777,
             QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser |
                 QFile::ReadGroup | QFile::ReadOther);
    // Hidden files are listed too, so a temporary file left behind would show up here.
    QCOMPARE(QDir(dir).entryList(QDir::Files | QDir::Hidden),
             (QStringList{"hexlore.key", "hexlore.pub"}));
    QString error;
    const auto pub = readPublicKeyFile(dir + "/hexlore.pub", &error);
    const auto sec = readSecretKeyFile(dir + "/hexlore.key", &error);
    QVERIFY2(pub && sec, qPrintable(error));
    // Derives the public half from the secret key, which shows that the two files belong together
    // and not just that each can be read.
    QCOMPARE(publicKeyOf(*sec).key, pub->key);
    // The line for the readers' settings is printed.
    QVERIFY(run.out.contains(QString::fromLatin1(readFile(dir + "/hexlore.pub").split('\n').at(1))));

    // A folder that cannot be made.
    QVERIFY(writeFile(path("plain-file"), "x"));
    // A folder cannot be made below a plain file, whatever rights the user has, so this also fails
    // for root.
    QCOMPARE(publish({"keygen", path("plain-file/keys")}).status, int(CannotWrite));
}

void TestPublish::keygenNeverOverwrites()
{
    const QString dir = path("keys");
    QVERIFY(publish({"keygen", dir}).status == Ok);
    // The contents are compared later, since a file that was replaced by a new key would still
    // exist.
    const QByteArray key = readFile(dir + "/hexlore.key");
    const QByteArray pub = readFile(dir + "/hexlore.pub");
    const Run again = publish({"keygen", dir});
    QCOMPARE(again.status, int(WouldOverwrite));
    QVERIFY(again.err.contains("already exists"));
    QCOMPARE(readFile(dir + "/hexlore.key"), key);
    QCOMPARE(readFile(dir + "/hexlore.pub"), pub);
    // Either half alone is enough to refuse.
    QVERIFY(QFile::remove(dir + "/hexlore.pub"));
    QCOMPARE(publish({"keygen", dir}).status, int(WouldOverwrite));
    QCOMPARE(readFile(dir + "/hexlore.key"), key);
}

void TestPublish::buildNewsletter()
{
    // The "out" folder does not exist yet, so the build has to create it. Being new, it can also
    // be listed at the end to show that only the finished file remains.
    const QString out = path("out/hxlr32.bch");
    const Run run = publish({"build", QStringLiteral(NEWSLETTER_PAGES) + "/hxlr32.qhp", out});
    QVERIFY2(run.status == Ok, qPrintable(run.err));
    QVERIFY(run.out.contains("Volume 7, Number 3"));
    QString error;
    // Reads the identity from the built file itself, so the values must have travelled from the
    // project through the generator into the result.
    const auto identity = readIssueIdentity(out, &error);
    QVERIFY2(identity, qPrintable(error));
    QCOMPARE(identity->volume, 7);
    QCOMPARE(identity->number, 3);
    QVERIFY(identity->hasFirstPage);
    QCOMPARE(QDir(path("out")).entryList(QDir::Files | QDir::Hidden), QStringList{"hxlr32.bch"});
}

// Each row makes one edit to an otherwise good project, so the refusal can only come from that
// edit. The last column is text that the error message must contain.
void TestPublish::buildRefuses_data()
{
    QTest::addColumn<QByteArray>("from");
    QTest::addColumn<QByteArray>("to");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no volume") << QByteArray("<metaData name=\"volume\" value=\"7\"/>") << QByteArray()
                               << "<metaData name=\"volume\"";
    QTest::newRow("no number") << QByteArray("<metaData name=\"number\" value=\"3\"/>") << QByteArray()
                               << "<metaData name=\"number\"";
    // A leading zero is enough for a refusal, even though "07" could be converted to 7.
    QTest::newRow("volume not a number")
        << QByteArray("name=\"volume\" value=\"7\"") << QByteArray("name=\"volume\" value=\"07\"")
        << "is not a number";
    QTest::newRow("dangling context number")
        << QByteArray("id=\"1166\" ref=\"subscribe.html\"")
        << QByteArray("id=\"1166\" ref=\"renewal.html\"") << "renewal.html";
    // Turns 1108 into 1107, which is already in use, so two entries share one number.
    QTest::newRow("duplicate context number")
        << QByteArray("id=\"1108\"") << QByteArray("id=\"1107\"") << "repeats the context number";
    // Only the entry in the project's list goes away. makeProject still copies books.html, so the
    // page is on disk and the list alone decides.
    QTest::newRow("page missing from the files")
        << QByteArray("<file>books.html</file>") << QByteArray() << "not among the project's files";
    QTest::newRow("no first page") << QByteArray("id=\"1107\"") << QByteArray("id=\"1106\"")
                                   << "1107";
}

void TestPublish::buildRefuses()
{
    QFETCH(QByteArray, from);
    QFETCH(QByteArray, to);
    QFETCH(QString, expected);
    const QString qhp = makeProject(path("project"), {{from, to}});
    // An earlier build in place stays as it was.
    QVERIFY(writeFile(path("hxlr32.bch"), "earlier build"));
    const Run run = publish({"build", qhp, path("hxlr32.bch")});
    QCOMPARE(run.status, int(ProjectRefused));
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QVERIFY(run.err.contains("nothing was built"));
    QCOMPARE(readFile(path("hxlr32.bch")), "earlier build");
    // QDir::Files leaves out the "project" folder, so the earlier build is the only name expected.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{"hxlr32.bch"});
}

void TestPublish::buildWithoutGenerator()
{
    // HEXLORE_QHELPGENERATOR says which generator to run. Pointing it at a path that does not
    // exist makes that step fail while the project itself is good.
    const Run run = publish({"build", QStringLiteral(NEWSLETTER_PAGES) + "/hxlr32.qhp", path("x.bch")},
                            {"HEXLORE_QHELPGENERATOR=" + path("no-such-program")});
    QCOMPARE(run.status, int(GeneratorFailed));
    QVERIFY(run.err.contains("qhelpgenerator"));
    QVERIFY(!QFileInfo::exists(path("x.bch")));
    QCOMPARE(publish({"build", path("none.qhp"), path("x.bch")}).status, int(CannotRead));
}

void TestPublish::releaseAddsItems()
{
    QVERIFY(releaseFirstIssue());
    const QString site = path("site");
    const QString issue4 = builtIssue(4);
    const Run run = publish({"release", "--site", site, "--key", m_keyDir + "/hexlore.key",
                             "--volume", "7", "--number", "4", "--date", "2026-12-01", "--message",
                             "1200", issue4});
    QVERIFY2(run.status == Ok, qPrintable(run.err));

    // The real minisign accepts it and shows the stamp.
    if (!QStandardPaths::findExecutable("minisign").isEmpty()) {
        QProcess minisign;
        // With -V, minisign looks for the signature beside the file, under the same name with
        // .minisig added.
        minisign.start("minisign", {"-V", "-p", m_keyDir + "/hexlore.pub", "-m", site + "/feed.xml"});
        QVERIFY(minisign.waitForFinished(60000));
        QCOMPARE(minisign.exitCode(), 0);
        QVERIFY(minisign.readAll().contains("Trusted comment: hexlore volume=7 number=4 date=2026-12-01"));
    }
    QCOMPARE(servedNumber(site, *m_key), 4);

    QString error;
    // The release command is given no web address. Parsing with a base address lets the test check
    // that the item's link resolves to hexlore-v7n4.bch in the same folder as the feed.
    const auto feed = parseFeed(readFile(site + "/feed.xml"),
                                QUrl("https://www.brindlecote.example/hexlore/feed.xml"), &error);
    QVERIFY2(feed, qPrintable(error));
    QCOMPARE(feed->items.size(), 2);
    const FeedItem &newest = feed->items.at(0);
    QCOMPARE(newest.volume, 7);
    QCOMPARE(newest.number, 4);
    QCOMPARE(newest.date, QDate(2026, 12, 1));
    QCOMPARE(newest.messageTopic, std::optional<int>(1200));
    QCOMPARE(newest.url, QUrl("https://www.brindlecote.example/hexlore/hexlore-v7n4.bch"));
    // Size and checksum in the feed are compared with the file handed to the release, and the
    // site's copy is then compared with that same file.
    QCOMPARE(newest.length, QFileInfo(issue4).size());
    QCOMPARE(newest.sha256Hex, sha256Hex(issue4));
    QCOMPARE(sha256Hex(site + "/hexlore-v7n4.bch"), sha256Hex(issue4));
    const FeedItem &earlier = feed->items.at(1);
    QCOMPARE(earlier.number, 3);
    QCOMPARE(earlier.date, QDate(2026, 11, 1));
    // The first release had no --message, so its item must have no topic at all, not a topic of 0.
    QCOMPARE(earlier.messageTopic, std::nullopt);
    QCOMPARE(earlier.sha256Hex, sha256Hex(builtIssue(3)));
    QVERIFY(QFileInfo::exists(site + "/hexlore-v7n3.bch"));
}

void TestPublish::releaseRefuses_data()
{
    // Words in capitals are placeholders that releaseRefuses() replaces with paths. TAMPER is
    // different: it is not passed on but makes the test alter the feed first. In each row the site
    // already holds Volume 7, Number 3.
    QTest::addColumn<QStringList>("arguments"); // after --site SITE
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("expected");
    QTest::newRow("same number again")
        << QStringList{"--volume", "7", "--number", "3", "ISSUE3"} << int(NotNewer)
        << "is not newer than the site's newest issue, Volume 7, Number 3";
    QTest::newRow("older number") << QStringList{"--volume", "7", "--number", "2", "ISSUE2"}
                                  << int(NotNewer) << "not newer";
    // The volume counts before the number: Volume 6, Number 9 is older than Volume 7, Number 3,
    // although 9 is greater than 3.
    QTest::newRow("older volume") << QStringList{"--volume", "6", "--number", "9", "ISSUE-6-9"}
                                  << int(NotNewer) << "not newer";
    // Number 5 is newer than the site's 3, so only the contents of the file, which is issue 4, can
    // cause the refusal.
    QTest::newRow("file holds another issue")
        << QStringList{"--volume", "7", "--number", "5", "ISSUE4"} << int(IssueMismatch)
        << "holds Volume 7, Number 4, not Volume 7, Number 5";
    QTest::newRow("file is not a newsletter")
        << QStringList{"--volume", "7", "--number", "4", "TEXT"} << int(IssueMismatch)
        << "not a newsletter file";
    QTest::newRow("file missing") << QStringList{"--volume", "7", "--number", "4", "MISSING"}
                                  << int(CannotRead) << "cannot read the issue file";
    QTest::newRow("another key") << QStringList{"--key", "OTHERKEY", "--volume", "7", "--number",
                                                "4", "ISSUE4"}
                                 << int(SiteRefused) << "is this the right key?";
    QTest::newRow("key with a password")
        << QStringList{"--key", "PASSWORDKEY", "--volume", "7", "--number", "4", "ISSUE4"}
        << int(KeyRefused) << "password";
    QTest::newRow("key missing") << QStringList{"--key", "MISSING", "--volume", "7", "--number",
                                                "4", "ISSUE4"}
                                 << int(CannotRead) << "cannot read the secret key";
    QTest::newRow("feed changed by hand")
        << QStringList{"--volume", "7", "--number", "4", "ISSUE4", "TAMPER"} << int(SiteRefused)
        << "does not verify";
}

void TestPublish::releaseRefuses()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, status);
    QFETCH(QString, expected);
    QVERIFY(releaseFirstIssue());
    const QString site = path("site");

    QVERIFY(publish({"keygen", path("other")}).status == Ok);
    QByteArray passwordKey = readFile(m_keyDir + "/hexlore.key");
    QList<QByteArray> lines = passwordKey.split('\n');
    // The second line of a minisign secret key file is the key data in base64. Its bytes 2 and 3
    // name the key derivation, and "Sc" there marks a key with a password. Nothing else changes,
    // so the marker alone must bring the refusal.
    QByteArray blob = QByteArray::fromBase64(lines[1]);
    blob.replace(2, 2, "Sc");
    lines[1] = blob.toBase64();
    QVERIFY(writeFile(path("password.key"), lines.join('\n')));
    QVERIFY(writeFile(path("text.bch"), "not a help file"));
    // All the issues are requested for each row, but builtIssue() keeps them, so only the first
    // row pays for the builds.
    const QMap<QString, QString> names{{"ISSUE2", builtIssue(2)},
                                       {"ISSUE3", builtIssue(3)},
                                       {"ISSUE4", builtIssue(4)},
                                       {"ISSUE-6-9", builtIssue(9, 6)},
                                       {"TEXT", path("text.bch")},
                                       {"MISSING", path("missing")},
                                       {"OTHERKEY", path("other/hexlore.key")},
                                       {"PASSWORDKEY", path("password.key")}};
    QStringList args{"release", "--site", site};
    // A row that brings its own --key is testing that key, so the usual one is added only when it
    // is absent.
    if (!arguments.contains("--key"))
        args << "--key" << m_keyDir + "/hexlore.key";
    for (const QString &a : arguments) {
        if (a == "TAMPER") {
            QByteArray feed = readFile(site + "/feed.xml");
            // Changes the title but not the signature file, so the two no longer match.
            QVERIFY(writeFile(site + "/feed.xml", feed.replace("Hexlore Newsletter", "Hexlore News")));
        } else {
            // Words that are not in the map, such as "--volume" or "7", are passed on as they are.
            args << names.value(a, a);
        }
    }
    // Taken after TAMPER has been applied, so a refused release must leave even an altered feed
    // exactly as it found it.
    const QByteArray feedBefore = readFile(site + "/feed.xml");
    const QByteArray signatureBefore = readFile(site + "/feed.xml.minisig");
    const QStringList filesBefore = QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);

    const Run run = publish(args);
    QCOMPARE(run.status, status);
    QVERIFY2(run.err.contains(expected), qPrintable(run.err));
    QCOMPARE(readFile(site + "/feed.xml"), feedBefore);
    QCOMPARE(readFile(site + "/feed.xml.minisig"), signatureBefore);
    // Comparing the names also catches an issue file that was copied into the site before the
    // refusal.
    QCOMPARE(QDir(site).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), filesBefore);
}

void TestPublish::releaseSurvivesAKillAtEveryStep()
{
    const QString site = path("site");
    // Issue 4 is built here, by a run without the preload, so the renames counted below are those
    // of the release alone.
    const QStringList release4{"release", "--site", site, "--key", m_keyDir + "/hexlore.key",
                               "--volume", "7", "--number", "4", "--date", "2026-12-01",
                               builtIssue(4)};
    bool completed = false;
    bool killedBeforeSwitch = false;
    bool killedAfterSwitch = false;
    // Each round kills the release one rename later. If a release makes n renames, rounds 1 to n
    // are killed and round n + 1 completes and ends the loop. The limit of 20 stops it if no round
    // completes.
    for (int step = 1; !completed && step < 20; ++step) {
        // Succeeds in the first round too, since removing a folder that does not exist counts as
        // success.
        QVERIFY(QDir(site).removeRecursively());
        QVERIFY(releaseFirstIssue());
        // The preloaded rename() counts its calls and kills the process at the given one. The ASAN
        // option turns off AddressSanitizer's check that its runtime is loaded first, which a
        // preloaded library would trip; programs built without it ignore the variable.
        const Run run = publish(release4, {"LD_PRELOAD=" + QStringLiteral(CRASH_AT_RENAME),
                                           "HEXLORE_CRASH_AT_RENAME=" + QString::number(step),
                                           "ASAN_OPTIONS=verify_asan_link_order=0"});
        completed = !run.killed;
        if (completed)
            QVERIFY2(run.status == Ok, qPrintable(run.err));
        // Killed or not, the site serves a feed and signature that agree: the
        // old issue or the new one, never a mix.
        const int served = servedNumber(site, *m_key);
        QVERIFY2(served == 3 || served == 4, qPrintable(QStringLiteral("killed at rename %1").arg(step)));
        // The conditional picks which flag to set: still serving 3 means the kill came before the
        // switch, serving 4 means after it.
        if (run.killed)
            (served == 3 ? killedBeforeSwitch : killedAfterSwitch) = true;
        if (served == 4) {
            // Once the feed names issue 4, its file must already be in place and whole.
            QCOMPARE(sha256Hex(site + "/hexlore-v7n4.bch"), sha256Hex(builtIssue(4)));
        } else {
            // The next run finishes the release from whatever was left.
            const Run again = publish(release4);
            QVERIFY2(again.status == Ok, qPrintable(again.err));
            QCOMPARE(servedNumber(site, *m_key), 4);
        }
    }
    QVERIFY2(completed, "the release was still being killed after 19 renames");
    // Kills landed on both sides of the switch, so both halves were tried.
    QVERIFY(killedBeforeSwitch);
    QVERIFY(killedAfterSwitch);
}

void TestPublish::releaseIntoReadOnlySite()
{
    // Root may write to a folder whatever its mode, so the release would succeed and the expected
    // status would not appear.
    if (::geteuid() == 0)
        QSKIP("file modes do not stop root; releaseSurvivesAKillAtEveryStep covers the failure");
    QVERIFY(releaseFirstIssue());
    const QString site = path("site");
    const QByteArray feedBefore = readFile(site + "/feed.xml");
    // Without the write bit, files in the folder can still be read but none can be created,
    // renamed or removed there.
    QVERIFY(QFile::setPermissions(site, QFile::ReadOwner | QFile::ExeOwner));
    const Run run = publish({"release", "--site", site, "--key", m_keyDir + "/hexlore.key",
                             "--volume", "7", "--number", "4", builtIssue(4)});
    // Restored before the checks, because a failing QCOMPARE leaves the function at once and the
    // temporary folder could then not be cleaned up.
    QFile::setPermissions(site, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    QCOMPARE(run.status, int(CannotWrite));
    QCOMPARE(readFile(site + "/feed.xml"), feedBefore);
    QCOMPARE(servedNumber(site, *m_key), 3);
}

HEXLORE_TEST_GUILESS_MAIN(TestPublish)
#include "tst_Publish.moc"
