// Which issue a compiled newsletter holds, read from the file itself: the real
// sample newsletter, and small help-file-shaped databases made here for the
// cases a build cannot produce.
#include "delivery/IssueIdentity.h"

#include "TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

using namespace hexlore::delivery;

namespace {

// A database with the tables qhelpgenerator writes that the identity reads.
bool makeHelpLike(const QString &path, const QStringList &statements)
{
    sqlite3 *db = nullptr;
    if (sqlite3_open(path.toUtf8().constData(), &db) != SQLITE_OK)
        return false;
    bool ok = true;
    const QStringList all =
        QStringList{"CREATE TABLE NamespaceTable (Id INTEGER PRIMARY KEY, Name TEXT)",
                    "CREATE TABLE MetaDataTable(Name Text, Value BLOB)",
                    "CREATE TABLE IndexTable (Id INTEGER PRIMARY KEY, Name TEXT, Identifier TEXT, "
                    "NamespaceId INTEGER, FileId INTEGER, Anchor TEXT)"} +
        statements;
    // After the first failing statement ok stays false and the remaining ones are skipped, but the
    // loop still ends normally so that the database gets closed.
    for (const QString &sql : all)
        ok = ok && sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closed before returning, so the caller can open the finished file by its path.
    sqlite3_close(db);
    return ok;
}

// Reads the whole file into memory and hashes it with Qt's own class, so the check does not lean
// on the project's Sha256.
QByteArray fileHash(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

} // namespace

// The sample file shows that a real newsletter can be read and is left untouched. The made files
// vary one row at a time, and notAHelpFile() covers paths that never get as far as an issue
// number.
class TestIssueIdentity : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sampleNewsletter();
    void madeFiles_data();
    void madeFiles();
    void notAHelpFile_data();
    void notAHelpFile();
};

void TestIssueIdentity::sampleNewsletter()
{
    // A copy in a folder of our own, so that anything written beside it shows.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("hxlr32.bch"));
    QVERIFY(QFile::copy(QStringLiteral(NEWSLETTER), path));
    // With only read permission on the file, the reader has to manage without write access to it.
    QVERIFY(QFile::setPermissions(path, QFile::ReadOwner));
    const QByteArray before = fileHash(path);
    const QDateTime modified = QFileInfo(path).lastModified();

    QString error;
    const auto identity = readIssueIdentity(path, &error);
    QVERIFY2(identity, qPrintable(error));
    QCOMPARE(identity->helpNamespace, QStringLiteral("com.brindlecote.hexlore.newsletter"));
    QCOMPARE(identity->volume, 7);
    QCOMPARE(identity->number, 3);
    QVERIFY(identity->hasFirstPage);

    // Same bytes, same time of change and no second file. SQLite can leave journal or
    // shared-memory files beside a database it opens, and the folder listing would show them.
    QCOMPARE(fileHash(path), before);
    QCOMPARE(QFileInfo(path).lastModified(), modified);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("hxlr32.bch")});
}

void TestIssueIdentity::madeFiles_data()
{
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("volume");   // 0: refused
    QTest::addColumn<bool>("firstPage");
    const QString ns = "INSERT INTO NamespaceTable VALUES (1, 'com.brindlecote.hexlore.newsletter')";
    // Stored as quoted text. A BLOB column does not convert it, so the reader sees the digits just
    // as written, including the zero of '08' below.
    const QString v8 = "INSERT INTO MetaDataTable VALUES ('volume', '8')";
    const QString n1 = "INSERT INTO MetaDataTable VALUES ('number', '1')";
    // The 1107 sits in the Identifier column, and that is what makes hasFirstPage true. The row
    // further down with 1107 in the Name column must not count.
    const QString page = "INSERT INTO IndexTable VALUES (1, 'New issue', '1107', 1, 1, '')";
    QTest::newRow("complete") << QStringList{ns, v8, n1, page} << 8 << true;
    QTest::newRow("no first page") << QStringList{ns, v8, n1} << 8 << false;
    QTest::newRow("1107 only as an index name")
        << QStringList{ns, v8, n1, "INSERT INTO IndexTable VALUES (1, '1107', '', 1, 1, '')"} << 8
        << false;
    QTest::newRow("no metadata") << QStringList{ns, page} << 0 << false;
    // Volume alone is not enough: without a number the file is refused, even though its first page
    // is there.
    QTest::newRow("no number") << QStringList{ns, v8, page} << 0 << false;
    QTest::newRow("volume not a number")
        << QStringList{ns, n1, page, "INSERT INTO MetaDataTable VALUES ('volume', 'seven')"} << 0
        << false;
    QTest::newRow("volume with a leading zero")
        << QStringList{ns, n1, page, "INSERT INTO MetaDataTable VALUES ('volume', '08')"} << 0
        << false;
}

void TestIssueIdentity::madeFiles()
{
    QFETCH(QStringList, rows);
    QFETCH(int, volume);
    QFETCH(bool, firstPage);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("issue.bch"));
    QVERIFY(makeHelpLike(path, rows));
    QString error;
    const auto identity = readIssueIdentity(path, &error);
    // Refused rows end here. The message has to name the path as well as the reason, so that the
    // reader of it knows which file is meant.
    if (volume == 0) {
        QVERIFY(!identity);
        QVERIFY2(error.contains(QStringLiteral("does not say which issue")), qPrintable(error));
        QVERIFY(error.contains(path));
        return;
    }
    QVERIFY2(identity, qPrintable(error));
    QCOMPARE(identity->volume, volume);
    // Fixed at 1 because the accepted rows all include n1.
    QCOMPARE(identity->number, 1);
    QCOMPARE(identity->hasFirstPage, firstPage);
}

void TestIssueIdentity::notAHelpFile_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: no file at all
    QTest::addColumn<QString>("expectedError");
    QTest::newRow("missing") << QByteArray() << "does not exist";
    QTest::newRow("text") << QByteArray("<html>not a help file</html>\n") << "not a newsletter file";
    // The explicit length of 16 keeps the terminating zero byte, which is part of SQLite's
    // signature. With 84 zero bytes after it the file is 100 bytes long, the size of the database
    // header, and has no usable content.
    QTest::newRow("truncated database")
        << QByteArray("SQLite format 3\0", 16) + QByteArray(84, '\0') << "newsletter file";
}

void TestIssueIdentity::notAHelpFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, expectedError);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("issue.bch"));
    // The block closes the file, and so writes it out, before the reader opens it. With empty
    // content nothing is created and the path stays missing.
    if (!content.isEmpty()) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    }
    QString error;
    QVERIFY(!readIssueIdentity(path, &error));
    QVERIFY2(error.contains(expectedError), qPrintable(error));

    // An empty database (SQLite's view of an empty file) has none of the tables.
    QVERIFY(makeHelpLike(dir.filePath(QStringLiteral("empty.bch")), {"DROP TABLE NamespaceTable"}));
    // makeHelpLike() creates its three tables before the drop, so MetaDataTable and IndexTable are
    // still there. The lack of NamespaceTable alone is enough for refusal.
    QVERIFY(!readIssueIdentity(dir.filePath(QStringLiteral("empty.bch")), &error));
    QVERIFY2(error.contains(QStringLiteral("not a newsletter file")), qPrintable(error));
}

HEXLORE_TEST_GUILESS_MAIN(TestIssueIdentity)
#include "tst_IssueIdentity.moc"
