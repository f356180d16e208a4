// One folding of case and accents: a word the Search pane finds on a page is
// the word the find bar marks there, however the page spells its accents.
#include "panes/FindBar.h"
#include "search/SearchQuery.h"
#include "search/TextFolding.h"

#include "TestEnvironment.h"

#include <QTest>
#include <QTextBrowser>

// Runs two ways of finding a query on a page and holds both to one expected list. The first folds
// the page, finds the parsed terms in the folded text and maps each hit back to the page as
// written. The second shows the page in a text browser and reads back what the find bar marks.
// Each data row gives a page, a query and the matches in page spelling, so a change to either way
// fails its own comparison.
class FoldingTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searchAndFindBarMatchTheSamePlaces_data();
    void searchAndFindBarMatchTheSamePlaces();
};

void FoldingTest::searchAndFindBarMatchTheSamePlaces_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("marked");

    QTest::newRow("café found as cafe")
        << "Le caf\u00e9 noir" << "cafe" << QStringList{"caf\u00e9"};
    QTest::newRow("cafe found as café")
        << "A cafe by the port" << "caf\u00e9" << QStringList{"cafe"};
    QTest::newRow("capitals and accents: ÉTÉ found as ete")
        << "L'\u00c9T\u00c9 dernier" << "ete" << QStringList{"\u00c9T\u00c9"};
    QTest::newRow("diaeresis: naïve found as naive")
        << "a na\u00efve parser, a naive one" << "naive"
        << QStringList{"na\u00efve", "naive"};
    QTest::newRow("combining accent on the page, plain query")
        << "cafe\u0301 au lait" << "cafe" << QStringList{"cafe\u0301"};
    QTest::newRow("combining accent in the query, precomposed on the page")
        << "caf\u00e9 au lait" << "cafe\u0301" << QStringList{"caf\u00e9"};
    QTest::newRow("precomposed query, combining accent on the page")
        << "cafe\u0301 au lait" << "caf\u00e9" << QStringList{"cafe\u0301"};
    // One page character folds to two letters, so the four-letter hit is three characters long on
    // the page.
    QTest::newRow("ligature on the page")
        << "the \ufb01le system" << "file" << QStringList{"\ufb01le"};
    QTest::newRow("ligature in the query")
        << "the file system" << "\ufb01le" << QStringList{"file"};
    QTest::newRow("ffl ligature inside a word")
        << "a ba\ufb04ing bug" << "baffling" << QStringList{"ba\ufb04ing"};
    QTest::newRow("phrase across a no-break space")
        << "a hex\u00a0dump of it" << "\"hex dump\"" << QStringList{"hex\u00a0dump"};
    QTest::newRow("programmer token keeps its signs")
        << "Since C++17, c++ and C" << "c++17" << QStringList{"C++17"};
}

void FoldingTest::searchAndFindBarMatchTheSamePlaces()
{
    QFETCH(QString, page);
    QFETCH(QString, query);
    QFETCH(QStringList, marked);

    // Search: the terms found in the folded page, cut from the page as written.
    const SearchQuery parsed = SearchQuery::parse(query);
    QVERIFY(!parsed.isEmpty());
    const TextFolding::Folded folded = TextFolding::foldMapped(page);
    // Hits are looked up in the mapped folding, so it must give exactly the text of the plain one.
    QCOMPARE(folded.text, SearchQuery::fold(page));
    QStringList searchHits;
    for (const SearchQuery::Term &term : parsed.terms()) {
        // The next look starts after the whole hit, so hits of one term never overlap.
        for (qsizetype at = SearchQuery::find(folded.text, term); at >= 0;
             at = SearchQuery::find(folded.text, term, at + term.text.size())) {
            const auto [from, to] = folded.original(page, at, at + term.text.size());
            searchHits << page.mid(from, to - from);
        }
    }
    QCOMPARE(searchHits, marked);

    // The find bar, handed the hit's terms as the Search pane hands them.
    QTextBrowser browser;
    browser.setPlainText(page);
    FindBar bar(&browser);
    bar.markTerms(parsed.typedTerms());
    QStringList findBarMarks;
    // selectedText() keeps a no-break space, which toPlainText() would turn into a plain one.
    for (const QTextEdit::ExtraSelection &mark : browser.extraSelections())
        findBarMarks << mark.cursor.selectedText();
    QCOMPARE(findBarMarks, marked);
}

HEXLORE_TEST_MAIN(FoldingTest)
#include "tst_Folding.moc"
