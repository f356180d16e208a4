// The viewer reads help files straight through SQLite for speed; whatever it
// reads must be what Qt's help engine reads from the same file, since the
// keyword index, bookmarks and the last topic read mix both.
#include "document/ContentsModel.h"
#include "document/HelpFile.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpIndexModel>
#include <QHelpLink>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <memory>

// Reads the same help files through HelpFile and through a QHelpEngine, and compares names, topic
// addresses, file bytes, contents and keywords. Both contents trees are flattened to lists of
// depth, title and address, then to text, so that one comparison covers titles and nesting. Other
// tests give HelpFile damaged files and addresses it must answer with nothing, and give
// ContentsModel hand-written entries. A test that compares two lists also checks that they are not
// empty, since two empty answers would agree.
class HelpFileTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void sameAsTheEngine_data();
    void sameAsTheEngine();
    void notAHelpFile_data();
    void notAHelpFile();
    void addressesOutsideTheFile_data();
    void addressesOutsideTheFile();
    void contentsTreeFromDepths();

private:
    // Holds the engine's collection files and the broken help file, and removes them when the test
    // object goes.
    QTemporaryDir m_dir;
};

namespace {

// Every (depth, title, address) of the engine's contents, in tree order.
void flatten(const QHelpContentModel *model, const QModelIndex &parent, int depth,
             QList<HelpFile::ContentsEntry> *out)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        const QHelpContentItem *item = model->contentItemAt(index);
        out->append({depth, item->title(), item->url().toString()});
        flatten(model, index, depth + 1, out);
    }
}

// Flattens our model and checks it on the way. A failed QCOMPARE returns only from the call it is
// in: the failure is recorded, but the callers go on with their remaining rows.
void flatten(const ContentsModel *model, const QModelIndex &parent, int depth,
             QList<HelpFile::ContentsEntry> *out)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        // An index must lead back to the parent it was made under; for a top row that is the
        // invalid index.
        QCOMPARE(model->parent(index), parent);
        QCOMPARE(model->data(index).toString(), model->titleAt(index));
        out->append({depth, model->titleAt(index), model->urlAt(index).toString()});
        flatten(model, index, depth + 1, out);
    }
}

// Gives one line for each entry, so two trees compare as plain strings and a mismatch can be read
// in the test's output.
QString describe(const QList<HelpFile::ContentsEntry> &entries)
{
    QStringList lines;
    for (const auto &entry : entries)
        lines << QStringLiteral("%1 %2 %3").arg(entry.depth).arg(entry.title, entry.address);
    return lines.join(QLatin1Char('\n'));
}

// Runs one query on the help file through Qt SQL, as a test's own eyes.
QStringList column(const QString &fileName, const QString &sql)
{
    QStringList values;
    {
        // A named connection leaves the default one alone.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("peek"));
        db.setDatabaseName(fileName);
        if (db.open()) {
            QSqlQuery query(sql, db);
            while (query.next())
                values << query.value(0).toString();
        }
    }
    // The inner block has ended by now, so the query and the database handle are gone. Removing a
    // connection that is still in use makes Qt warn and breaks the queries left on it.
    QSqlDatabase::removeDatabase(QStringLiteral("peek"));
    return values;
}

} // namespace

void HelpFileTest::sameAsTheEngine_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::newRow("sample") << QStringLiteral(SAMPLE_HELP_FILE);
    QTest::newRow("second edition") << QStringLiteral(SECOND_HELP_FILE);
    QTest::newRow("keywords") << QStringLiteral(INDEX_HELP_FILE);
    QTest::newRow("newsletter") << QStringLiteral(NEWSLETTER);
}

void HelpFileTest::sameAsTheEngine()
{
    QFETCH(QString, fileName);
    const auto file = HelpFile::open(fileName);
    QVERIFY(file);

    // Each row gets a collection named after it, such as sample.qhc, so nothing registered for an
    // earlier row can answer for this one.
    QHelpEngine engine(m_dir.filePath(QTest::currentDataTag() + QStringLiteral(".qhc")));
    // Registering a file writes to the collection, so the engine must not be read-only.
    engine.setReadOnly(false);
    QVERIFY(engine.setupData());
    QVERIFY2(engine.registerDocumentation(fileName), qPrintable(engine.error()));
    QCOMPARE(file->namespaceName(), QHelpEngineCore::namespaceName(fileName));
    QCOMPARE(file->title(), QHelpEngineCore::metaData(fileName, QStringLiteral("title")).toString());

    // Every context number the file knows, and one it does not.
    const QStringList ids = column(fileName, QStringLiteral(
            "SELECT DISTINCT Identifier FROM IndexTable WHERE Identifier <> ''"));
    // column() also returns an empty list when the database does not open; without this check the
    // loop would then pass without comparing a thing.
    QVERIFY(!ids.isEmpty());
    for (const QString &id : ids) {
        const QList<QHelpLink> links = engine.documentsForIdentifier(id);
        QVERIFY(!links.isEmpty());
        // When an identifier leads to several topics, the engine's first link is the one to match.
        QCOMPARE(file->topicUrl(id.toInt()), links.first().url);
    }
    QCOMPARE(file->topicUrl(987654), QUrl());

    // Every page and picture, byte for byte.
    const QList<QUrl> files = engine.files(file->namespaceName(), QString());
    QVERIFY(files.size() >= 2);
    const QList<QUrl> listed = file->fileUrls();
    QCOMPARE(QSet<QUrl>(listed.begin(), listed.end()), QSet<QUrl>(files.begin(), files.end()));
    // The sets above hide repeats; equal sizes show that no address is listed twice on one side
    // only.
    QCOMPARE(listed.size(), files.size());
    for (const QUrl &url : files) {
        const QByteArray theirs = engine.fileData(url);
        // Without this, a file that neither side can read would count as equal.
        QVERIFY2(!theirs.isEmpty(), qPrintable(url.toString()));
        QVERIFY2(file->data(url) == theirs, qPrintable(url.toString()));
    }

    // The contents, with the same titles, addresses and nesting.
    QHelpContentModel *engineContents = engine.contentModel();
    engineContents->createContents(QString());
    // The engine builds them on a thread; every file here has some.
    QTRY_VERIFY_WITH_TIMEOUT(
            engineContents->rowCount() > 0 && !engineContents->isCreatingContents(), 20000);
    QList<HelpFile::ContentsEntry> theirs;
    flatten(engineContents, {}, 0, &theirs);
    ContentsModel model;
    // The model gets a flat list and builds the tree from the depths; flattening it again tests
    // both the reading and the building.
    model.setEntries(file->contents());
    QList<HelpFile::ContentsEntry> ours;
    flatten(&model, {}, 0, &ours);
    QVERIFY(!ours.isEmpty());
    QCOMPARE(describe(ours), describe(theirs));

    // The keyword index: the same keywords, each leading to the same topics
    // with the same titles.
    QHelpIndexModel *engineIndex = engine.indexModel();
    engineIndex->createIndex(QString());
    QTRY_VERIFY_WITH_TIMEOUT(!engineIndex->isCreatingIndex(), 20000);
    engineIndex->filter(QString());
    QStringList engineKeywords = engineIndex->stringList();
    // With repeats gone from the engine's list, the size check below also demands that keywords()
    // lists each keyword once.
    engineKeywords.removeDuplicates();
    QStringList keywords = file->keywords();
    QVERIFY(!keywords.isEmpty());
    QCOMPARE(QSet<QString>(keywords.begin(), keywords.end()),
             QSet<QString>(engineKeywords.begin(), engineKeywords.end()));
    QCOMPARE(keywords.size(), engineKeywords.size());
    // The order of a keyword's topics is not compared, but their number is: sorting keeps repeats,
    // so a topic given twice by one side only still fails.
    const auto asText = [](QList<QString> topics) {
        std::sort(topics.begin(), topics.end());
        return topics;
    };
    for (const QString &keyword : std::as_const(keywords)) {
        QList<QString> mine;
        for (const KeywordTopic &topic : file->topicsFor(keyword))
            mine << topic.url.toString() + u' ' + topic.title;
        QList<QString> engines;
        for (const QHelpLink &link : engine.documentsForKeyword(keyword))
            engines << link.url.toString() + u' ' + link.title;
        // A keyword declared with an id and no name leads nowhere by name.
        QVERIFY2(keyword.isEmpty() || !mine.isEmpty(), qPrintable(keyword));
        QCOMPARE(asText(mine), asText(engines));
    }
}

void HelpFileTest::notAHelpFile_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QByteArray sample;
    {
        QFile file(QStringLiteral(SAMPLE_HELP_FILE));
        QVERIFY(file.open(QIODevice::ReadOnly));
        sample = file.readAll();
    }
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("text") << QByteArray("Topic 10: not a help file\n");
    // A fixed byte makes each run the same. At 8192 bytes this row is over the size limit in the
    // test, so it asks only that reading does not crash.
    QTest::newRow("random bytes") << QByteArray(8192, '\x5a');
    // An SQLite file header is 100 bytes long, so this keeps the header and none of the tables.
    QTest::newRow("cut after the header") << sample.left(100);
    QTest::newRow("cut in the middle") << sample.left(sample.size() / 2);
}

void HelpFileTest::notAHelpFile()
{
    QFETCH(QByteArray, bytes);
    const QString path = m_dir.filePath(QStringLiteral("broken.hlp"));
    QFile::remove(path);
    {
        // The block closes the file, so the bytes are on disk before HelpFile opens it.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A file cut short may still open; then nothing in it may crash a read.
    if (const auto file = HelpFile::open(path)) {
        // The results are ignored on purpose: getting past these reads is the check.
        file->topicUrl(10);
        file->data(QUrl(QStringLiteral("qthelp://hexlore.test.sample/sample/first.html")));
        ContentsModel model;
        model.setEntries(file->contents());
    }
    // The empty, text and 100-byte rows fall under this limit and must be refused. The larger ones
    // may open.
    if (bytes.size() < 1024)
        QVERIFY(!HelpFile::open(path));
    // SQLite by default creates a database that does not exist, so a missing file needs its own
    // check.
    QVERIFY(!HelpFile::open(m_dir.filePath(QStringLiteral("no such file.hlp"))));
}

void HelpFileTest::addressesOutsideTheFile_data()
{
    QTest::addColumn<QString>("url");
    QTest::newRow("another namespace") << "qthelp://hexlore.test.other/sample/first.html";
    QTest::newRow("another folder") << "qthelp://hexlore.test.sample/other/first.html";
    QTest::newRow("no folder") << "qthelp://hexlore.test.sample/first.html";
    // Resolved, this would be the page that does exist; as written, it must find nothing.
    QTest::newRow("climbing out") << "qthelp://hexlore.test.sample/sample/../sample/first.html";
    QTest::newRow("a file on disk") << "file:///etc/passwd";
    // Pasted into an SQL string, this name would make the condition true for every row; it must
    // count as a plain, unknown name.
    QTest::newRow("quote in the name") << "qthelp://hexlore.test.sample/sample/first.html' OR '1'='1";
    QTest::newRow("missing page") << "qthelp://hexlore.test.sample/sample/gone.html";
}

void HelpFileTest::addressesOutsideTheFile()
{
    QFETCH(QString, url);
    const auto file = HelpFile::open(QStringLiteral(SAMPLE_HELP_FILE));
    QVERIFY(file);
    // The proper address must give data first, so that an empty answer below is due to the address
    // and not to an unreadable file.
    QVERIFY(!file->data(QUrl(QStringLiteral("qthelp://hexlore.test.sample/sample/first.html"))).isEmpty());
    QVERIFY(file->data(QUrl(url)).isEmpty());
}

void HelpFileTest::contentsTreeFromDepths()
{
    // A depth that skips a level hangs under the entry before it, and the
    // tree's rows and parents agree, so a damaged list still shows.
    ContentsModel model;
    // A1 comes in at depth 3 and shows at 1, under A. A2 at depth 1 is then its sibling, not its
    // child, and B at 0 starts a new top row.
    model.setEntries({{0, QStringLiteral("A"), QStringLiteral("qthelp://n/f/a.html")},
                      {3, QStringLiteral("A1"), QStringLiteral("qthelp://n/f/a1.html")},
                      {1, QStringLiteral("A2"), QStringLiteral("qthelp://n/f/a2.html")},
                      {0, QStringLiteral("B"), QStringLiteral("qthelp://n/f/b.html")}});
    QList<HelpFile::ContentsEntry> shown;
    flatten(&model, {}, 0, &shown);
    QCOMPARE(describe(shown), QStringLiteral("0 A qthelp://n/f/a.html\n1 A1 qthelp://n/f/a1.html\n"
                                             "1 A2 qthelp://n/f/a2.html\n0 B qthelp://n/f/b.html"));
    QCOMPARE(model.urlAt({}), QUrl());
    model.setEntries({});
    QCOMPARE(model.rowCount(), 0);
    QVERIFY(!model.find(QUrl(QStringLiteral("qthelp://n/f/a.html"))).isValid());

    // The entry for the very address, else its page's entry nearest the top.
    model.setEntries({{0, QStringLiteral("A"), QStringLiteral("qthelp://n/f/a.html")},
                      {1, QStringLiteral("A deep"), QStringLiteral("qthelp://n/f/b.html")},
                      {0, QStringLiteral("B"), QStringLiteral("qthelp://n/f/b.html")},
                      {1, QStringLiteral("B part"), QStringLiteral("qthelp://n/f/b.html#part")},
                      {0, QStringLiteral("100%"), QStringLiteral("qthelp://n/f/100%25%20sure.html")}});
    const auto found = [&model](const char *url) {
        // For an address not found, find() gives an invalid index and the title is empty, which
        // the last two lookups rely on.
        return model.titleAt(model.find(QUrl(QString::fromLatin1(url))));
    };
    QCOMPARE(found("qthelp://n/f/b.html#part"), QStringLiteral("B part"));
    // Both "A deep" and B have this very address. B wins because it is at depth 0, although it
    // comes later in the list.
    QCOMPARE(found("qthelp://n/f/b.html"), QStringLiteral("B"));
    // No entry has this fragment, so the choice is among the entries for b.html: depths 1, 0 and
    // 1, which gives B.
    QCOMPARE(found("qthelp://n/f/b.html#elsewhere"), QStringLiteral("B"));
    QCOMPARE(found("qthelp://n/f/a.html#top"), QStringLiteral("A"));
    QCOMPARE(found("qthelp://n/f/100%25%20sure.html"), QStringLiteral("100%"));
    QCOMPARE(found("qthelp://n/f/gone.html"), QString());
    // The path is that of entry A, but the namespace differs, so it must not match.
    QCOMPARE(found("qthelp://other/f/a.html"), QString());
    QCOMPARE(model.parent(model.find(QUrl(QStringLiteral("qthelp://n/f/b.html#part")))),
             model.index(1, 0));
}

QTEST_MAIN(HelpFileTest)
#include "tst_HelpFile.moc"
