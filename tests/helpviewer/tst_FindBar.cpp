// The find bar over a real page: what it marks and counts, how the keys step
// through the matches, and that it follows the page the viewer shows.
#include "panes/FindBar.h"
#include "page/HelpBrowser.h"
#include "document/HelpDocument.h"

#include "TestEnvironment.h"
#include "WidgetActions.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTextBrowser>
#include <QSet>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace
{

using widgetactions::accessibleName;

const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);

// Words in several spellings, a phrase across a no-break space, programmer
// tokens, and enough filler that a late match is off the first screen.
QString pageHtml()
{
    QString html = QStringLiteral("<html><body><h1>Ring Buffers</h1>"
                                  "<p>A ring buffer wraps around. The RING is full.</p>"
                                  "<p>Caf\u00e9 au lait, cafe\u0301 noir, CAFE cr\u00e8me.</p>"
                                  "<p>Read the hex&nbsp;dump; C++17 and C++ and C++17 again.</p>");
    for (int i = 0; i < 60; ++i)
        html += QStringLiteral("<p>Filler line %1 of plain words.</p>").arg(i);
    html += QStringLiteral("<p>The last ring is here.</p></body></html>");
    return html;
}

// How many pixels of the page's visible part have this colour.
int countPixels(QTextBrowser *page, const QColor &colour)
{
    const QImage shot = page->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixelColor(x, y) == colour;
    return count;
}

// How many matches the marks cover, gathered while the page is scrolled from
// its top to its end a screen at a time: every match is marked once the
// page shows it. The place the reader was at is kept.
int marksSeenScrolling(QTextBrowser *page)
{
    QScrollBar *bar = page->verticalScrollBar();
    const int was = bar->value();
    QSet<int> starts;
    for (int value = 0;; value += qMax(1, bar->pageStep())) {
        bar->setValue(qMin(value, bar->maximum()));
        for (const QTextEdit::ExtraSelection &mark : page->extraSelections()) {
            if (!mark.cursor.selectedText().isEmpty())
                starts.insert(mark.cursor.selectionStart());
        }
        if (value >= bar->maximum())
            break;
    }
    bar->setValue(was);
    return int(starts.size());
}

} // namespace

class FindBarTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void marksAndCounts_data();
    void marksAndCounts();
    void marksAreDrawnApartFromTheSelection();
    void keysStepAndWrap();
    void notFoundIsSaidPlainly();
    void matchCaseCountsAgain();
    void escapeClosesAndClearsTheMarks();
    void selectedTextIsFound();
    void markTermsOfASearchHit();
    void typingTurnsSearchHitIntoFind();
    void followsThePageOfTheHelpFile();
    void keyboardAndAccessibleNames();

private:
    QLineEdit *field() const { return m_bar->findChild<QLineEdit *>(QStringLiteral("findField")); }
    QString status() const
    {
        return m_bar->findChild<QLabel *>(QStringLiteral("findStatus"))->text();
    }
    void type(const QString &text);

    std::unique_ptr<QWidget> m_window;
    QTextBrowser *m_page = nullptr;
    FindBar *m_bar = nullptr;
};

void FindBarTest::init()
{
    m_window = std::make_unique<QWidget>();
    auto *column = new QVBoxLayout(m_window.get());
    m_page = new QTextBrowser;
    m_page->setHtml(pageHtml());
    m_bar = new FindBar(m_page);
    column->addWidget(m_page);
    column->addWidget(m_bar);
    m_window->resize(640, 360);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
    m_page->setFocus();
}

void FindBarTest::cleanup()
{
    m_window.reset();
}

void FindBarTest::type(const QString &text)
{
    m_bar->openBar();
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    // Key by key with its text, accented letters too (keyClicks takes Latin-1 only).
    for (const QChar c : text)
        QTest::sendKeyEvent(QTest::Click, field(), Qt::Key_unknown, QString(c), Qt::NoModifier);
}

void FindBarTest::marksAndCounts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("matchCase");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("firstMatch");

    QTest::newRow("any case") << "ring" << false << 4 << "Ring";
    QTest::newRow("match case") << "ring" << true << 2 << "ring";
    QTest::newRow("match case, capitals") << "RING" << true << 1 << "RING";
    QTest::newRow("accents folded either spelling") << "cafe" << false << 3 << "Caf\u00e9";
    QTest::newRow("accent typed finds the plain word too")
        << "caf\u00e9" << false << 3 << "Caf\u00e9";
    QTest::newRow("match case keeps accents") << "Caf\u00e9" << true << 1 << "Caf\u00e9";
    QTest::newRow("phrase across a no-break space") << "hex dump" << false << 1 << "hex\u00a0dump";
    QTest::newRow("programmer token as written") << "c++17" << false << 2 << "C++17";
    QTest::newRow("phrase") << "buffer wraps" << false << 1 << "buffer wraps";
}

void FindBarTest::marksAndCounts()
{
    QFETCH(QString, text);
    QFETCH(bool, matchCase);
    QFETCH(int, count);
    QFETCH(QString, firstMatch);

    m_bar->findChild<QCheckBox *>(QStringLiteral("matchCase"))->setChecked(matchCase);
    type(text);

    QCOMPARE(m_bar->matchCount(), count);
    QCOMPARE(marksSeenScrolling(m_page), count);
    // Typing goes to the first match from the top of what shows.
    QCOMPARE(status(), QStringLiteral("1 of %1").arg(count));
    QCOMPARE(m_page->textCursor().selectedText(), firstMatch);
    for (const QTextEdit::ExtraSelection &mark : m_page->extraSelections())
        QVERIFY(!mark.cursor.selectedText().isEmpty());
}

void FindBarTest::marksAreDrawnApartFromTheSelection()
{
    type(QStringLiteral("ring"));
    QTest::keyClick(field(), Qt::Key_Return); // the second "ring" becomes the selection
    QCOMPARE(status(), QStringLiteral("2 of 4"));

    const QColor mark = m_page->extraSelections().first().format.background().color();
    QVERIFY(mark != m_page->palette().color(QPalette::Active, QPalette::Highlight));
    QVERIFY(mark != m_page->palette().color(QPalette::Inactive, QPalette::Highlight));
    QVERIFY(mark != m_page->palette().color(QPalette::Base));
    // The marks on screen really are painted in it.
    QTRY_VERIFY(countPixels(m_page, mark) > 50);
}

void FindBarTest::keysStepAndWrap()
{
    type(QStringLiteral("ring"));
    QCOMPARE(status(), QStringLiteral("1 of 4"));
    QTest::keyClick(field(), Qt::Key_Return);
    QCOMPARE(status(), QStringLiteral("2 of 4"));
    QTest::keyClick(field(), Qt::Key_F3);
    QCOMPARE(status(), QStringLiteral("3 of 4"));
    QTest::keyClick(field(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(status(), QStringLiteral("4 of 4"));

    // The last match is far down: the page scrolled to show it.
    QVERIFY(m_page->verticalScrollBar()->value() > 0);
    const QRect shown = m_page->cursorRect();
    QVERIFY(m_page->viewport()->rect().contains(shown));

    // Past the end to the first, and back again.
    QTest::keyClick(field(), Qt::Key_F3);
    QCOMPARE(status(), QStringLiteral("1 of 4"));
    QCOMPARE(m_page->textCursor().selectedText(), QStringLiteral("Ring"));
    QTest::keyClick(field(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(status(), QStringLiteral("4 of 4"));
    QTest::keyClick(field(), Qt::Key_Return, Qt::ShiftModifier);
    QCOMPARE(status(), QStringLiteral("3 of 4"));

    // The buttons do the same, and F3 works from the page as well.
    m_bar->findChild<QToolButton *>(QStringLiteral("findNextButton"))->click();
    QCOMPARE(status(), QStringLiteral("4 of 4"));
    m_bar->findChild<QToolButton *>(QStringLiteral("findPreviousButton"))->click();
    QCOMPARE(status(), QStringLiteral("3 of 4"));
    QTest::keyClick(m_page, Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(status(), QStringLiteral("2 of 4"));
}

void FindBarTest::notFoundIsSaidPlainly()
{
    const QColor normal = field()->palette().color(QPalette::Base);
    type(QStringLiteral("ringx"));
    QCOMPARE(status(), QStringLiteral("Not found"));
    QCOMPARE(m_bar->matchCount(), 0);
    QVERIFY(m_page->extraSelections().isEmpty());
    QVERIFY(field()->palette().color(QPalette::Base) != normal);
    // The match that went away does not stay selected.
    QVERIFY(!m_page->textCursor().hasSelection());
    // Stepping does nothing harmful.
    QTest::keyClick(field(), Qt::Key_F3);
    QCOMPARE(status(), QStringLiteral("Not found"));

    // One character less and all is well again.
    QTest::keyClick(field(), Qt::Key_Backspace);
    QCOMPARE(status(), QStringLiteral("1 of 4"));
    QCOMPARE(field()->palette().color(QPalette::Base), normal);

    // An empty field says nothing at all.
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field(), Qt::Key_Delete);
    QCOMPARE(status(), QString());
    QVERIFY(m_page->extraSelections().isEmpty());
}

void FindBarTest::matchCaseCountsAgain()
{
    type(QStringLiteral("ring"));
    QTest::keyClick(field(), Qt::Key_F3); // on the second, lower-case "ring"
    QCOMPARE(status(), QStringLiteral("2 of 4"));
    auto *matchCase = m_bar->findChild<QCheckBox *>(QStringLiteral("matchCase"));
    matchCase->click();
    // The reader's place is kept: the lower-case "ring" is the first exact match.
    QCOMPARE(status(), QStringLiteral("1 of 2"));
    matchCase->click();
    QCOMPARE(status(), QStringLiteral("2 of 4"));
}

void FindBarTest::escapeClosesAndClearsTheMarks()
{
    QSignalSpy closed(m_bar, &FindBar::closed);
    type(QStringLiteral("ring"));
    QVERIFY(!m_page->extraSelections().isEmpty());
    QTest::keyClick(field(), Qt::Key_Escape);
    QVERIFY(m_bar->isHidden());
    QVERIFY(m_page->extraSelections().isEmpty());
    QCOMPARE(closed.size(), 1);
    QCOMPARE(QApplication::focusWidget(), m_page);

    // Escape in the page closes an open bar too; F3 opens it again on the
    // same text.
    QTest::keyClick(m_page, Qt::Key_F3);
    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->matchCount(), 4);
    QTest::keyClick(m_page, Qt::Key_Escape);
    QVERIFY(m_bar->isHidden());
    QVERIFY(m_page->extraSelections().isEmpty());

    // Reopening selects the old text for replacing and marks it again.
    m_bar->openBar();
    QCOMPARE(field()->selectedText(), QStringLiteral("ring"));
    QCOMPARE(QApplication::focusWidget(), field());
    QCOMPARE(m_bar->matchCount(), 4);
}

void FindBarTest::selectedTextIsFound()
{
    QTextCursor cursor =
        m_page->document()->find(QStringLiteral("buffer"), 0, QTextDocument::FindCaseSensitively);
    m_page->setTextCursor(cursor);
    m_bar->openBar();
    QCOMPARE(field()->text(), QStringLiteral("buffer"));
    QCOMPARE(m_bar->matchCount(), 2); // "Buffers" in the heading too
    QCOMPARE(status(), QStringLiteral("2 of 2"));
}

void FindBarTest::markTermsOfASearchHit()
{
    m_bar->markTerms({QStringLiteral("C++17"), QStringLiteral("caf\u00e9"), QStringLiteral(" "),
                      QStringLiteral("last")});
    QVERIFY(m_bar->isVisible());
    QCOMPARE(m_bar->matchCount(), 2 + 3 + 1);
    QCOMPARE(status(), QStringLiteral("1 of 6"));
    QCOMPARE(m_page->textCursor().selectedText(), QStringLiteral("Caf\u00e9"));
    QTest::keyClick(field(), Qt::Key_F3);
    QCOMPARE(m_page->textCursor().selectedText(), QStringLiteral("cafe\u0301"));
    QTest::keyClick(field(), Qt::Key_F3, Qt::ShiftModifier);
    QTest::keyClick(field(), Qt::Key_F3, Qt::ShiftModifier);
    QCOMPARE(status(), QStringLiteral("6 of 6"));
    QCOMPARE(m_page->textCursor().selectedText(), QStringLiteral("last"));

    // Terms that overlap are one match, the longer one.
    m_bar->markTerms({QStringLiteral("C++"), QStringLiteral("C++17")});
    QCOMPARE(m_bar->matchCount(), 3);
    QCOMPARE(m_page->textCursor().selectedText(), QStringLiteral("C++17"));

    // A term too short for the search index counts only as a whole word, as
    // search found it: "a" is the article, not every a of the page. The
    // reader's own find still finds it anywhere.
    m_bar->markTerms({QStringLiteral("a")});
    QCOMPARE(m_bar->matchCount(), 1);
    QCOMPARE(m_page->textCursor().selectedText(), QStringLiteral("A"));
    type(QStringLiteral("a"));
    QVERIFY(m_bar->matchCount() > 20);
}

void FindBarTest::typingTurnsSearchHitIntoFind()
{
    m_bar->markTerms({QStringLiteral("ring"), QStringLiteral("cafe")});
    QCOMPARE(m_bar->matchCount(), 7);
    QTest::keyClick(field(), Qt::Key_End);
    QTest::keyClick(field(), Qt::Key_Backspace);
    // "ring caf" as one text: found nowhere.
    QCOMPARE(status(), QStringLiteral("Not found"));
    QTest::keyClick(field(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field(), QStringLiteral("ring"));
    QCOMPARE(m_bar->matchCount(), 4);
}

void FindBarTest::followsThePageOfTheHelpFile()
{
    HelpDocument document(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                          QStringLiteral("/collection.qhc"));
    QString reason;
    QVERIFY2(document.open(kSample, &reason), qPrintable(reason));
    HelpBrowser browser(&document);
    FindBar bar(&browser);
    browser.showPage(document.topicUrl(21)); // long.html
    browser.resize(400, 300);
    browser.show();

    bar.openBar();
    QTest::keyClicks(bar.findChild<QLineEdit *>(QStringLiteral("findField")),
                     QStringLiteral("paragraph"));
    const int onLong = bar.matchCount();
    QVERIFY(onLong >= 27);
    QCOMPARE(bar.currentMatch(), 0);

    // Another page: its own matches are marked, the reader's place left alone.
    browser.showPage(document.topicUrl(10)); // first.html has none
    QCOMPARE(bar.matchCount(), 0);
    QVERIFY(browser.extraSelections().isEmpty());
    browser.showPage(document.topicUrl(20)); // long.html#details
    QCOMPARE(bar.matchCount(), onLong);
    QCOMPARE(bar.currentMatch(), -1);
    QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("findStatus"))->text(),
             QStringLiteral("%1 matches").arg(onLong));
    QCOMPARE(marksSeenScrolling(&browser), onLong);
    const int scrolled = browser.verticalScrollBar()->value();
    QVERIFY(scrolled > 0);
    // F3 goes on from what shows, not from the top of the page.
    bar.findNext();
    QVERIFY(bar.currentMatch() > 0);

    // A search hit asked for before its page loads still shows its first hit.
    bar.markTerms({QStringLiteral("first topic")});
    browser.showPage(document.topicUrl(10));
    QCOMPARE(bar.matchCount(), 2);
    QCOMPARE(bar.currentMatch(), 0);

    // The same page built again at its address keeps the reader's place.
    bar.findNext();
    QCOMPARE(bar.currentMatch(), 1);
    browser.setHtml(browser.toHtml());
    // The marks follow once the page is built: until then the old ones
    // cover nothing of the new text.
    const auto marked = [&browser] {
        const auto marks = browser.extraSelections();
        return !marks.isEmpty() && std::all_of(marks.cbegin(), marks.cend(), [](const auto &mark) {
            return mark.cursor.selectedText().compare(QStringLiteral("first topic"),
                                                      Qt::CaseInsensitive) == 0;
        });
    };
    QTRY_VERIFY(marked());
    QCOMPARE(browser.extraSelections().size(), 2);
    QCOMPARE(bar.matchCount(), 2);
    QCOMPARE(bar.currentMatch(), 1);
    QCOMPARE(browser.textCursor().selectionStart(),
             browser.extraSelections().at(1).cursor.selectionStart());
    QCOMPARE(bar.findChild<QLabel *>(QStringLiteral("findStatus"))->text(),
             QStringLiteral("2 of 2"));

    // A closed bar marks nothing on later pages.
    bar.closeBar();
    browser.showPage(document.topicUrl(21));
    QVERIFY(browser.extraSelections().isEmpty());
}

void FindBarTest::keyboardAndAccessibleNames()
{
    m_bar->openBar();
    QCOMPARE(QApplication::focusWidget(), field());
    // Every control of the bar can be reached with Tab, and each has a name.
    QStringList reached;
    for (int i = 0; i < 8; ++i) {
        QWidget *focus = QApplication::focusWidget();
        QVERIFY(focus);
        if (!m_bar->isAncestorOf(focus))
            break;
        reached << focus->objectName();
        QVERIFY2(!accessibleName(focus).isEmpty(), qPrintable(focus->objectName()));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(reached, (QStringList{"findField", "findPreviousButton", "findNextButton", "matchCase",
                                   "findCloseButton"}));
    for (QWidget *child : m_bar->findChildren<QWidget *>()) {
        if (child->focusPolicy() != Qt::NoFocus)
            QVERIFY2(!accessibleName(child).isEmpty(), qPrintable(child->objectName()));
    }
    QCOMPARE(accessibleName(field()), QStringLiteral("Find in page"));
    // The count is what a screen reader hears of the status.
    QTest::keyClicks(field(), QStringLiteral("ring"));
    QCOMPARE(accessibleName(m_bar->findChild<QLabel *>(QStringLiteral("findStatus"))),
             QStringLiteral("1 of 4"));

    // Space on the focused box ticks it; Return on the close button closes.
    auto *matchCase = m_bar->findChild<QCheckBox *>(QStringLiteral("matchCase"));
    matchCase->setFocus(Qt::TabFocusReason);
    QTest::keyClick(matchCase, Qt::Key_Space);
    QVERIFY(matchCase->isChecked());
    auto *close = m_bar->findChild<QToolButton *>(QStringLiteral("findCloseButton"));
    close->setFocus(Qt::TabFocusReason);
    QTest::keyClick(close, Qt::Key_Space);
    QVERIFY(m_bar->isHidden());
}

HEXLORE_TEST_MAIN(FindBarTest)
#include "tst_FindBar.moc"
