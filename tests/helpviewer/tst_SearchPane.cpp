// The Search pane as a reader uses it, offscreen, over a small generated
// archive: typing, the result list, the keys, a search typed before the
// index is ready, and text that is no query.
#include "document/HelpDocument.h"
#include "search/SearchIndex.h"
#include "panes/SearchPane.h"
#include "panes/SearchResultDelegate.h"

#include "SearchFixtures.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>

#include <memory>

using namespace searchfixtures;

// Drives a SearchPane with key events and reads the outcome from its field, status line and list,
// and from the resultOpened signal. Before every case and data row, init() makes a new document
// and pane and waits until the index and the contents are there; cleanup() drops the pane before
// the document it points to. Searches run after a pause in typing, so cases wait for a visible
// sign of them, whereas Enter is expected to act at once. The index file outlives the pane, so the
// case that needs an unready index deletes it.
class SearchPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void resultsFollowTheTyping();
    void enterOpensTheBestResult();
    void arrowsChooseAResult();
    void searchBeforeTheIndexIsReady();
    void snippetAsShown_data();
    void snippetAsShown();
    void textThatIsNoQuery_data();
    void textThatIsNoQuery();

private:
    // The three widgets are looked up by object name on each call, as a case may replace the pane
    // and a kept pointer would then dangle. Renaming one in the pane makes the lookup return null.
    QLineEdit *field() const { return m_pane->findChild<QLineEdit *>(QStringLiteral("searchField")); }
    QLabel *status() const { return m_pane->findChild<QLabel *>(QStringLiteral("searchStatus")); }
    QListView *list() const { return m_pane->findChild<QListView *>(QStringLiteral("searchResults")); }
    void makePane();
    void typeAndWait(const QString &text);

    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<SearchPane> m_pane;
};

void SearchPaneTest::init()
{
    QVERIFY(QFile::exists(archiveFile()));
    makePane();
}

void SearchPaneTest::cleanup()
{
    m_pane.reset();
    m_document.reset();
}

void SearchPaneTest::makePane()
{
    // When a pane exists it has to go before the next line replaces the document it points to.
    m_pane.reset();
    m_document = std::make_unique<HelpDocument>(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/collection.qhc"));
    QString reason;
    QVERIFY2(m_document->open(archiveFile(), &reason), qPrintable(reason));
    m_pane = std::make_unique<SearchPane>(m_document.get());
    m_pane->resize(320, 600);
    m_pane->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_pane.get()));
    QVERIFY(QTest::qWaitFor([this] { return m_pane->index()->isReady(); }, 60000));
    // Places of results are compared with the contents, which load apart from the index, so a
    // ready index is not enough.
    QVERIFY(QTest::qWaitFor([this] { return m_document->hasContents(); }, 20000));
}

// Returns once the status line says something about the new text, whether or not there are
// results. The list can be read right after it.
void SearchPaneTest::typeAndWait(const QString &text)
{
    // An empty field, once searched, clears the status line: the next text
    // in it is this search's.
    field()->clear();
    QVERIFY(QTest::qWaitFor([this] { return status()->text().isEmpty(); }, 5000));
    m_pane->focusField();
    QTest::keyClicks(field(), text);
    QVERIFY(QTest::qWaitFor([this] { return !status()->text().isEmpty(); }, 5000));
}

void SearchPaneTest::resultsFollowTheTyping()
{
    const PlantedQuery word = plantedOfKind(QStringLiteral("rare word"));
    m_pane->focusField();
    QVERIFY(field()->hasFocus());
    // Six letters, "zyxomo", are a beginning and not a whole word, so this also checks that the
    // word being typed matches by its start.
    QTest::keyClicks(field(), word.query.left(6));
    QTRY_COMPARE(list()->model()->rowCount(), 1); // "zyxomo" already finds it
    // Adds "rph". The list has one row before and after, so the row count cannot tell that the
    // second search has run.
    QTest::keyClicks(field(), word.query.mid(6));
    // The whole word's search has run once its snippet marks the whole word.
    QTRY_VERIFY(list()->model()->index(0, 0).data(SearchResultDelegate::SnippetRole).toString().contains(
            QStringLiteral("<b>zyxomorph</b>")));
    QCOMPARE(list()->model()->rowCount(), 1);
    QCOMPARE(status()->text(), QStringLiteral("1 result"));

    const QModelIndex first = list()->model()->index(0, 0);
    QCOMPARE(first.data().toString(), word.title);
    QCOMPARE(first.data(SearchResultDelegate::PlaceRole).toString(), word.place);
    QVERIFY(first.data(SearchResultDelegate::SnippetRole).toString().contains(
            QStringLiteral("<b>zyxomorph</b>")));
    // A row holds more than the title, so it has to be higher than a field of one line.
    QVERIFY(list()->visualRect(first).height() > field()->height());

    typeAndWait(QStringLiteral("buffers"));
    // Enough rows that the last one is well apart from the first in the loop below.
    QVERIFY(list()->model()->rowCount() > 10);
    QVERIFY2(status()->text().endsWith(QStringLiteral("results"))
                     || status()->text().contains(QStringLiteral("shown")),
             qPrintable(status()->text()));
    // Every result has its snippet, the last of the list as the first, each
    // with its hit marked, and a screen reader hears it.
    const int last = list()->model()->rowCount() - 1;
    for (const int row : {0, last}) {
        const QModelIndex index = list()->model()->index(row, 0);
        QVERIFY2(index.data(SearchResultDelegate::SnippetRole).toString().contains(u"<b>"),
                 qPrintable(index.data(SearchResultDelegate::SnippetRole).toString()));
        QVERIFY(index.data(Qt::AccessibleDescriptionRole)
                        .toString()
                        .startsWith(index.data().toString() + QStringLiteral(". ")));
        // The description is read aloud, so the tags of the snippet must be gone from it.
        QVERIFY(!index.data(Qt::AccessibleDescriptionRole).toString().contains(u"<b>"));
    }
}

void SearchPaneTest::snippetAsShown_data()
{
    QTest::addColumn<QString>("html");
    QTest::addColumn<QString>("text");
    // The texts of the marked parts, in order. Comparing texts and not offsets checks start and
    // length together.
    QTest::addColumn<QStringList>("marked");

    // The mark starts at 2 and is 4 long in the plain text: the tags do not count.
    QTest::newRow("a hit") << "a <b>ring</b> buffer" << "a ring buffer" << QStringList{"ring"};
    QTest::newRow("two hits, at both ends") << "<b>head</b> == <b>tail</b>"
                                            << "head == tail" << QStringList{"head", "tail"};
    QTest::newRow("escaped text") << "if (a &lt; b &amp;&amp; c &gt; d) &quot;x&quot; &#39;y&#39;"
                                  << "if (a < b && c > d) \"x\" 'y'" << QStringList{};
    // The seven characters between the tags become four, and the mark has to be 4 long, counted
    // after decoding.
    QTest::newRow("escaped text in a hit") << "<b>a-&gt;b</b>" << "a->b" << QStringList{"a->b"};
    QTest::newRow("an ampersand that is no entity") << "R&D &x" << "R&D &x" << QStringList{};
    // The line break with the tab, and the three spaces, become one blank each, so the mark starts
    // at 8, not at its place in the source.
    QTest::newRow("blanks fold as HTML shows them") << "one\n\ttwo   <b>three</b>"
                                                    << "one two three" << QStringList{"three"};
    // A mark without text gives no range at all, not one of length 0.
    QTest::newRow("an empty mark") << "a<b></b>b" << "ab" << QStringList{};
    QTest::newRow("nothing") << "" << "" << QStringList{};
}

void SearchPaneTest::snippetAsShown()
{
    QFETCH(QString, html);
    QFETCH(QString, text);
    QFETCH(QStringList, marked);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QList<QTextLayout::FormatRange> marks;
    QCOMPARE(SearchResultDelegate::snippetText(html, bold, &marks), text);
    QStringList got;
    for (const QTextLayout::FormatRange &mark : std::as_const(marks)) {
        // Cut from the expected text, which the comparison above has shown to equal the returned
        // one, so the offsets apply to it.
        got << text.mid(mark.start, mark.length);
        // The caller's format has to come back in the ranges, as that is what makes a hit bold.
        QCOMPARE(mark.format.fontWeight(), int(QFont::Bold));
    }
    QCOMPARE(got, marked);
}

void SearchPaneTest::enterOpensTheBestResult()
{
    QSignalSpy opened(m_pane.get(), &SearchPane::resultOpened);
    const PlantedQuery token = plantedOfKind(QStringLiteral("programmers' token"));
    m_pane->focusField();
    // Enter at once, before the pause after typing ran out.
    QTest::keyClicks(field(), QStringLiteral("C++17 "));
    QTest::keyClick(field(), Qt::Key_Return);
    // Compared without waiting: Enter has to search and emit the signal before the key event
    // returns.
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0][0].toUrl().path().endsWith(token.page));
    // The second argument holds the words searched for. The blank typed at the end is gone, but
    // the plus signs stay.
    QCOMPARE(opened[0][1].toStringList(), QStringList{QStringLiteral("C++17")});
}

void SearchPaneTest::arrowsChooseAResult()
{
    QSignalSpy opened(m_pane.get(), &SearchPane::resultOpened);
    typeAndWait(QStringLiteral("pointer loop*"));
    // The keys below go as far as row 2, so fewer than three rows would stop them early.
    QVERIFY(list()->model()->rowCount() >= 3);
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Down);
    QTest::keyClick(field(), Qt::Key_Up);
    QVERIFY(field()->hasFocus());
    // With no row chosen at first, three times Down gives rows 0, 1 and 2, and Up goes back to 1.
    // The focus stays in the field all the while, so the reader can type on.
    QCOMPARE(list()->currentIndex().row(), 1);
    // Key_Enter is the key of the number pad; Key_Return, used elsewhere here, is the main one.
    // Both have to open the result.
    QTest::keyClick(field(), Qt::Key_Enter);
    QCOMPARE(opened.size(), 1);
    QCOMPARE(opened[0][0].toUrl(),
             list()->model()->index(1, 0).data(SearchResultDelegate::UrlRole).toUrl());
    // The star only asks for words that begin so; it is not part of the word passed on.
    QCOMPARE(opened[0][1].toStringList(),
             (QStringList{QStringLiteral("pointer"), QStringLiteral("loop")}));

    // Enter in the list opens the current one too.
    list()->setFocus();
    list()->setCurrentIndex(list()->model()->index(2, 0));
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(opened.size(), 2);
}

void SearchPaneTest::searchBeforeTheIndexIsReady()
{
    // Asked for while the pane is there, since the index belongs to it. The pane then goes before
    // its file is removed.
    const QString indexFile = m_pane->index()->indexFile();
    m_pane.reset();
    QVERIFY(QFile::remove(indexFile));
    // Not by makePane(), which would wait until the index is ready and leave nothing to test.
    m_pane = std::make_unique<SearchPane>(m_document.get());
    m_pane->resize(320, 600);
    QSignalSpy opened(m_pane.get(), &SearchPane::resultOpened);
    const PlantedQuery word = plantedOfKind(QStringLiteral("rare word"));
    QTest::keyClicks(field(), word.query);
    QTest::keyClick(field(), Qt::Key_Return);
    // Nothing has waited since Enter, so this is the state the reader meets: no index yet, a
    // status line that says so, and no topic opened.
    QVERIFY(!m_pane->index()->isReady());
    QVERIFY2(status()->text().startsWith(QStringLiteral("Preparing the search index")),
             qPrintable(status()->text()));
    QVERIFY(opened.isEmpty());
    // Enter is not pressed again: the pane has to remember it and open the best result when the
    // index is ready, once.
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, 60000);
    QVERIFY(opened[0][0].toUrl().path().endsWith(word.page));
    QCOMPARE(status()->text(), QStringLiteral("1 result"));
}

void SearchPaneTest::textThatIsNoQuery_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("FTS operators") << "NOT AND OR NEAR(";
    QTest::newRow("unbalanced quote") << "\"zzqq";
    // Leaves no word to search for, and has to end in the same message as words that are not
    // found.
    QTest::newRow("punctuation") << "--- ** ()";
    QTest::newRow("control characters") << QStringLiteral("\x01\x02zzqq\x1b");
    QTest::newRow("long") << QString(10000, u'z');
}

void SearchPaneTest::textThatIsNoQuery()
{
    QFETCH(QString, text);
    QSignalSpy opened(m_pane.get(), &SearchPane::resultOpened);
    // setText() emits textChanged but not textEdited, so the pane has to search on any change, not
    // just on typing.
    field()->setText(text); // as pasted
    QTRY_COMPARE(status()->text(), QStringLiteral("No results"));
    QCOMPARE(list()->model()->rowCount(), 0);
    // With an empty list Enter has nothing to open and must not emit the signal.
    QTest::keyClick(field(), Qt::Key_Return);
    QVERIFY(opened.isEmpty());
    // Odd text must not be taken for a damaged index and start a rebuild.
    QVERIFY(m_pane->index()->isReady());
}

HEXLORE_TEST_MAIN(SearchPaneTest)
#include "tst_SearchPane.moc"
