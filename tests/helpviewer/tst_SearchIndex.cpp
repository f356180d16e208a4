// The search index against a small generated archive (whose generator knows
// which topic each planted query must find) and the sample help files: build,
// reuse, rebuild, damage, ranking, hostile queries.
#include "document/HelpDocument.h"
#include "search/SearchIndex.h"
#include "search/SearchPlaces.h"
#include "search/SearchQuery.h"

#include "SearchFixtures.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace searchfixtures;

namespace {

// Checks the search index by building it for real over a HelpDocument, then querying it, keeping
// it, replacing it or damaging it. Most cases go through openArchive(), which opens the archive,
// puts a new SearchIndex on it and waits until it is ready; cleanup() then drops both objects. The
// index file stays in the cache folder between cases, so a case may find it already built. Cases
// that need a build therefore delete or damage that file, or change the help file, themselves.
const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);
const QString kSecond = QStringLiteral(SECOND_HELP_FILE);

// The help collection where the viewer keeps it: in its cache folder,
// beside which the search index is kept.
QString collectionFile()
{
    return viewerCacheFolder() + QStringLiteral("/collection.qhc");
}

// update() either accepts the stored index, which is then ready at once, or starts a build.
// qWaitFor keeps the event loop running meanwhile and gives up after 60 seconds with false, so
// callers put the call in QVERIFY.
bool waitReady(SearchIndex &index)
{
    index.update();
    return QTest::qWaitFor([&] { return index.isReady(); }, 60000);
}

// Keeps the order of the results, so the first path is that of the best ranked topic.
QStringList paths(const QList<SearchIndex::Result> &results)
{
    QStringList out;
    for (const SearchIndex::Result &result : results)
        out.append(result.url.path());
    return out;
}

} // namespace

class SearchIndexTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void findsThePlantedTopicFirst_data();
    void findsThePlantedTopicFirst();
    void titleMatchesComeFirst();
    void resultsCarryTitleSnippetAndPlace();
    void hostileQueriesGiveResultsOrNone_data();
    void hostileQueriesGiveResultsOrNone();
    void storedIndexIsReused();
    void rebuiltHelpFileIsIndexedAgain();
    void damagedOrDeletedIndexIsRebuilt_data();
    void damagedOrDeletedIndexIsRebuilt();
    void closingWhileBuildingLeavesNoPartialIndex();

private:
    void openArchive();

    std::unique_ptr<HelpDocument> m_document;
    // Built on the raw pointer of m_document, so it must go first. Declared after m_document, it
    // is also destroyed before it.
    std::unique_ptr<SearchIndex> m_index;
    QTemporaryDir m_files;
};

// A failure here makes Qt Test skip all the cases, so a missing archive is reported once, with its
// path, and not by every row.
void SearchIndexTest::initTestCase()
{
    QVERIFY2(QFile::exists(archiveFile()), qPrintable(archiveFile()));
    QVERIFY(m_files.isValid());
}

// Runs after every case and every data row, also after a failed one. The index goes before the
// document it points to.
void SearchIndexTest::cleanup()
{
    m_index.reset();
    m_document.reset();
}

// Keeps a document that is already open but puts a new index on it, so what the case sees comes
// from the index file or a new build, not from an earlier index object.
void SearchIndexTest::openArchive()
{
    if (!m_document) {
        m_document = std::make_unique<HelpDocument>(collectionFile());
        QString reason;
        QVERIFY2(m_document->open(archiveFile(), &reason), qPrintable(reason));
    }
    m_index = std::make_unique<SearchIndex>(m_document.get());
    QVERIFY(waitReady(*m_index));
}

void SearchIndexTest::findsThePlantedTopicFirst_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("page");
    const QList<PlantedQuery> queries = plantedQueries();
    // A generator that planted too little would otherwise let the case pass with hardly a query
    // tried.
    QVERIFY(queries.size() >= 30);
    for (const PlantedQuery &item : queries)
        QTest::addRow("%s: %s", qPrintable(item.kind), qPrintable(item.query)) << item.query << item.page;
}

void SearchIndexTest::findsThePlantedTopicFirst()
{
    QFETCH(QString, query);
    QFETCH(QString, page);
    openArchive();
    const QStringList found = paths(m_index->search(SearchQuery::parse(query), 10));
    QVERIFY2(!found.isEmpty(), "no results");
    // With the slash, page has to be the whole last part of the path: for "1.html", a result at
    // ".../11.html" does not count. All paths found are printed on failure, to show where the
    // right one ranked.
    QVERIFY2(found.first().endsWith(u'/' + page), qPrintable(found.join(u' ')));
}

void SearchIndexTest::titleMatchesComeFirst()
{
    // "hexagonal" is in one article's title once and three times in the
    // bodies of three others (and in the list of articles of the issue).
    openArchive();
    int total = 0;
    // Asked in capitals, while the title has "Hexagonal": case must not matter.
    const QList<SearchIndex::Result> results =
            m_index->search(SearchQuery::parse(QStringLiteral("HEXAGONAL")), 10, &total);
    // One article by its title, three by their bodies and the list of articles: 1 + 3 + 1 = 5.
    QCOMPARE(total, 5);
    // The single hit in a title has to outrank three hits in a body, so ranking by the number of
    // hits alone would fail here.
    QVERIFY(results.first().title.startsWith(QStringLiteral("Hexagonal ")));
    QCOMPARE(results.first().titleHits, 1);
    for (qsizetype i = 1; i < results.size(); ++i)
        QCOMPARE(results[i].titleHits, 0);
}

void SearchIndexTest::resultsCarryTitleSnippetAndPlace()
{
    openArchive();
    // Relies on the generator listing the "zyxomorph" query first, as the snippet below is
    // compared with that word.
    const PlantedQuery zyx = plantedQueries().value(0);
    const QList<SearchIndex::Result> results = m_index->search(SearchQuery::parse(zyx.query), 10);
    QCOMPARE(results.size(), 1);
    QCOMPARE(results.first().title, zyx.title);
    QVERIFY2(results.first().snippetHtml.contains(QStringLiteral("<b>zyxomorph</b>")),
             qPrintable(results.first().snippetHtml));
    // The contents arrive some time after open(), and the places are worked out from them, not
    // from the index. Building the places earlier would find no tree to read.
    QVERIFY(QTest::qWaitFor([&] { return m_document->hasContents(); }, 20000));
    SearchPlaces places;
    places.build(m_document->contentModel());
    QCOMPARE(places.placeOf(results.first().url), zyx.place);
}

void SearchIndexTest::hostileQueriesGiveResultsOrNone_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<bool>("hasResults");
    QTest::newRow("FTS operators") << "buffer AND NOT NEAR(x y) OR title:z ^q" << false;
    QTest::newRow("FTS syntax as the only text") << "{title}: * ( ) -" << false;
    // The quote is opened and not closed, yet the words must still be searched.
    QTest::newRow("unbalanced quote") << R"(buffers "the value)" << true;
    QTest::newRow("SQL") << "'); DROP TABLE topics; --" << false;
    QTest::newRow("10,000 characters") << QString(10000, u'q') << false;
    QTest::newRow("control characters") << QStringLiteral("buffers\x01\x1b\x7f") << true;
    // fromUtf8() turns the bad bytes into replacement characters, so the query still holds the
    // word "buffers" with noise after it.
    QTest::newRow("invalid UTF-8") << QString::fromUtf8("buffers \xff\xfe\xc3(") << true;
    QTest::newRow("lone surrogate") << QString::fromUtf16(u"\xd800") << false;
    QTest::newRow("C++17 as written") << "C++17" << true;
    QTest::newRow("0x1F as written") << "0x1f" << true;
    QTest::newRow("single letter") << "a" << true;
}

void SearchIndexTest::hostileQueriesGiveResultsOrNone()
{
    QFETCH(QString, query);
    QFETCH(bool, hasResults);
    openArchive();
    const QString file = m_index->indexFile();
    // Taken before the query, so that a rebuild set off by it shows as a later time.
    const QDateTime built = QFileInfo(file).lastModified();
    // Starts at -1 so that a search which leaves it unset fails below, even with no results: -1 >=
    // 0 is false.
    int total = -1;
    const QList<SearchIndex::Result> results = m_index->search(SearchQuery::parse(query), 20, &total);
    QCOMPARE(!results.isEmpty(), hasResults);
    QCOMPARE(total >= results.size(), true);
    // Nothing the reader types may pass for a damaged index.
    QVERIFY(m_index->isReady());
    QVERIFY(!m_index->isBuilding());
    QCOMPARE(QFileInfo(file).lastModified(), built);
}

void SearchIndexTest::storedIndexIsReused()
{
    openArchive();
    const QString file = m_index->indexFile();
    // The index has to lie in the folder of the collection file, where searchIndexFiles() finds it
    // as the one index.
    QVERIFY(file.startsWith(QFileInfo(collectionFile()).absolutePath() + u'/'));
    QCOMPARE(searchIndexFiles(), QStringList{file});
    const QDateTime built = QFileInfo(file).lastModified();
    m_index.reset();
    m_document.reset(); // as the next start of the viewer

    m_document = std::make_unique<HelpDocument>(collectionFile());
    QString reason;
    QVERIFY(m_document->open(archiveFile(), &reason));
    SearchIndex again(m_document.get());
    again.update();
    QVERIFY(again.isReady()); // at once: nothing was built
    QVERIFY(!again.isBuilding());
    QCOMPARE(QFileInfo(file).lastModified(), built);
    QCOMPARE(again.search(SearchQuery::parse(QStringLiteral("zyxomorph")), 5).size(), 1);
}

void SearchIndexTest::rebuiltHelpFileIsIndexedAgain()
{
    // The same namespace at the same path, built again with other text.
    const QString help = m_files.filePath(QStringLiteral("rebuilt.hlp"));
    // QFile::copy() does not overwrite, so the target has to be gone first, here and before the
    // second copy.
    QFile::remove(help);
    QVERIFY(QFile::copy(kSample, help));
    m_document = std::make_unique<HelpDocument>(collectionFile());
    QString reason;
    QVERIFY(m_document->open(help, &reason));
    m_index = std::make_unique<SearchIndex>(m_document.get());
    QVERIFY(waitReady(*m_index));
    const SearchQuery edition = SearchQuery::parse(QStringLiteral("edition"));
    QCOMPARE(m_index->search(edition, 5).size(), 0);
    // Shows that the index does hold the first edition's text, so that no hit for "edition" is not
    // just an empty index.
    QVERIFY(!m_index->search(SearchQuery::parse(QStringLiteral("first topic")), 5).isEmpty());

    QFile::remove(help);
    QVERIFY(QFile::copy(kSecond, help));
    QFile touched(help);
    QVERIFY(touched.open(QIODevice::ReadWrite));
    // Five seconds ahead, so the time differs from the first copy's even if both were written
    // within the same tick of the clock. Opening with ReadWrite leaves the content as it is.
    QVERIFY(touched.setFileTime(QDateTime::currentDateTime().addSecs(5),
                                QFileDevice::FileModificationTime));
    touched.close();
    QVERIFY(m_document->open(help, &reason));
    m_index->update();
    // Checked right after update(): the index of the first edition must be turned down at once,
    // not answer queries for the second.
    QVERIFY(m_index->isBuilding());
    QVERIFY(waitReady(*m_index));
    const QList<SearchIndex::Result> results = m_index->search(edition, 5);
    QCOMPARE(results.size(), 1);
    QVERIFY(results.first().snippetHtml.contains(QStringLiteral("<b>edition</b>")));
}

void SearchIndexTest::damagedOrDeletedIndexIsRebuilt_data()
{
    QTest::addColumn<QByteArray>("damage"); // "delete", "truncate" or the new content
    QTest::newRow("deleted") << QByteArray("delete");
    QTest::newRow("not a database") << QByteArray("this is not an index\n").repeated(100);
    // Takes the last branch of the case below, which leaves a file of 0 bytes.
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut short") << QByteArray("truncate");
}

void SearchIndexTest::damagedOrDeletedIndexIsRebuilt()
{
    QFETCH(QByteArray, damage);
    openArchive();
    const QString file = m_index->indexFile();
    // Lets go of the index file before it is damaged. The document stays open for the next index.
    m_index.reset();
    if (damage == "delete") {
        QVERIFY(QFile::remove(file));
    } else if (damage == "truncate") {
        QFile f(file);
        QVERIFY(f.resize(f.size() / 3));
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(damage);
    }
    m_index = std::make_unique<SearchIndex>(m_document.get());
    m_index->update();
    if (!m_index->isReady())
        QVERIFY(QTest::qWaitFor([&] { return m_index->isReady(); }, 60000));
    // A file cut short may still open: the first query that trips over it
    // starts the rebuild, and the next one finds.
    const SearchQuery query = SearchQuery::parse(QStringLiteral("zyxomorph"));
    // No result here means the damage was met only by this query. waitReady() calls update() again
    // and waits for the new index.
    if (m_index->search(query, 5).isEmpty())
        QVERIFY(waitReady(*m_index));
    QVERIFY(QTest::qWaitFor([&] { return m_index->isReady(); }, 60000));
    QCOMPARE(m_index->search(query, 5).size(), 1);
    QVERIFY(!m_index->hasFailed());
}

void SearchIndexTest::closingWhileBuildingLeavesNoPartialIndex()
{
    m_document = std::make_unique<HelpDocument>(collectionFile());
    QString reason;
    QVERIFY(m_document->open(archiveFile(), &reason));
    // The earlier cases' index goes, so that this one is built.
    for (const QString &file : searchIndexFiles())
        QVERIFY(QFile::remove(file));
    // Listed once the document is open and the old index is gone, so a difference at the end can
    // come only from the build that was broken off.
    const QStringList before = filesUnder(viewerCacheFolder());
    m_index = std::make_unique<SearchIndex>(m_document.get());
    m_index->update();
    QVERIFY(m_index->isBuilding());
    // Destroys the index in the middle of the build. The checks follow without a wait, so the
    // build has to be stopped and its files removed by the time the destructor returns.
    m_index.reset();
    // Neither an index nor a part of one, whatever its name.
    QVERIFY(searchIndexFiles().isEmpty());
    QCOMPARE(filesUnder(viewerCacheFolder()), before);
}

HEXLORE_TEST_MAIN(SearchIndexTest)
#include "tst_SearchIndex.moc"
