// Search relevance as readers search: queries typed the way they remember
// text, each with the topic it must put first, over a generated archive of
// three volumes (bench/make_archive.py --issues 36).
//
// Issue pages are named by their literal file. Articles are named by the
// manifest, where the generator lists the article it planted each text in:
// the archive's articles are random prose, and only the generator knows
// which one holds "keep the threads between locks".
#include "document/HelpDocument.h"
#include "search/SearchIndex.h"
#include "search/SearchQuery.h"

#include "SearchFixtures.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QTest>

#include <memory>

using namespace searchfixtures;

namespace {

const QString kArchive = QStringLiteral(SEARCH_RELEVANCE_ARCHIVE);

// The article the generator planted `text` in, as a file name under the
// archive's folder ("issue014/article3.html"); empty when it planted none.
QString plantedPage(const QString &text)
{
    for (const PlantedQuery &item : plantedQueriesIn(kArchive)) {
        if (item.query == text)
            return item.page;
    }
    return {};
}

} // namespace

class SearchRelevanceTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();

    void bestTopicFirst_data();
    void bestTopicFirst();

private:
    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<SearchIndex> m_index;
};

void SearchRelevanceTest::initTestCase()
{
    const QString file = kArchive + QStringLiteral("/archive.bch");
    QVERIFY2(QFile::exists(file), qPrintable(file));
    m_document = std::make_unique<HelpDocument>(viewerCacheFolder()
                                                + QStringLiteral("/collection.qhc"));
    QString reason;
    QVERIFY2(m_document->open(file, &reason), qPrintable(reason));
    m_index = std::make_unique<SearchIndex>(m_document.get());
    m_index->update();
    QVERIFY(QTest::qWaitFor([&] { return m_index->isReady(); }, 60000));
}

void SearchRelevanceTest::cleanupTestCase()
{
    m_index.reset();
    m_document.reset();
}

void SearchRelevanceTest::bestTopicFirst_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("page");

    // Five words in a row from an article, unquoted. Two of them are the
    // subjects of other articles' titles, and two decoys hold both in their
    // titles and every word apart in their bodies.
    for (const char *words : {"keep the threads between locks", "every queue grows into caches",
                              "honest counters move to sockets", "few pointers check the packets",
                              "old printers read narrow strings"}) {
        QTest::addRow("words from a body, unquoted: %s", words)
                << QString::fromLatin1(words) << plantedPage(QString::fromLatin1(words));
    }
    // The issue whose title is the query, before the issue with volume and
    // number the other way round.
    QTest::newRow("volume, then number") << "Volume 3 Number 2" << "issue026/index.html";
    QTest::newRow("volume and number the other way") << "Volume 2 Number 3" << "issue015/index.html";
    QTest::newRow("volume, comma, number") << "Volume 2, Number 1" << "issue013/index.html";
    QTest::newRow("volume and number the other way, comma")
            << "Volume 1, Number 2" << "issue002/index.html";
    QTest::newRow("lower case, volume and number") << "volume 3 number 2" << "issue026/index.html";
    QTest::newRow("a volume's own page before its issues") << "Volume 2" << "volume02.html";
    // The same words together in one article and apart in two others.
    for (const char *words : {"lock free ring queue", "seventeen sleepy semaphores",
                              "the quiet underrun"}) {
        QTest::addRow("words together before words apart: %s", words)
                << QString::fromLatin1(words)
                << plantedPage(u'"' + QString::fromLatin1(words) + u'"');
    }
    // What worked before keeps working.
    QTest::newRow("quoted phrase") << "\"lock free ring queue\""
                                   << plantedPage(QStringLiteral("\"lock free ring queue\""));
    QTest::newRow("prefix") << "quilli*" << plantedPage(QStringLiteral("quillibrant"));
    QTest::newRow("case folded") << "ZYXOMORPH" << plantedPage(QStringLiteral("zyxomorph"));
    QTest::newRow("accents folded") << "creme brulee" << plantedPage(QStringLiteral("creme brulee"));
    QTest::newRow("C++17 as written") << "C++17" << plantedPage(QStringLiteral("C++17"));
    QTest::newRow("std::vector as written") << "std::vector" << plantedPage(QStringLiteral("std::vector"));
    QTest::newRow("0x1F in other case") << "0x1f" << plantedPage(QStringLiteral("0x1F"));
    QTest::newRow("a two-letter token") << "C#" << plantedPage(QStringLiteral("C#"));
    QTest::newRow("every word, each also alone elsewhere")
            << "farandolexian vexillum" << plantedPage(QStringLiteral("farandolexian vexillum"));
    QTest::newRow("a word in one title before the same word in bodies")
            << "hexagonal" << plantedPage(QStringLiteral("hexagonal"));
}

void SearchRelevanceTest::bestTopicFirst()
{
    QFETCH(QString, query);
    QFETCH(QString, page);
    QVERIFY2(!page.isEmpty(), "the archive's manifest names no topic for this query");
    const QList<SearchIndex::Result> results = m_index->search(SearchQuery::parse(query), 5);
    QVERIFY2(!results.isEmpty(), "no results");
    QStringList found;
    for (const SearchIndex::Result &result : results)
        found.append(result.url.path() + QStringLiteral(" (") + result.title + u')');
    QVERIFY2(results.first().url.path().endsWith(u'/' + page),
             qPrintable(QStringLiteral("expected %1, found %2").arg(page, found.join(u' '))));
}

HEXLORE_TEST_MAIN(SearchRelevanceTest)
#include "tst_SearchRelevance.moc"
