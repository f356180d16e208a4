// The index pane and the topic chooser against real help files: a small one
// with awkward keywords (fixtures/index) and the sample newsletter.
#include "document/HelpDocument.h"
#include "panes/IndexPane.h"
#include "panes/TopicChooser.h"

#include "TestEnvironment.h"
#include "WidgetActions.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

namespace
{

using widgetactions::accessibleName;
using widgetactions::doubleClick;
using widgetactions::whenModal;

const QString kIndexFile = QStringLiteral(INDEX_HELP_FILE);
const QString kNewsletter = QStringLiteral(NEWSLETTER);

// The page may carry a fragment, as in "b.html#part"; the joined string is parsed as a whole, so
// it becomes the URL's fragment.
QUrl topic(const QString &page)
{
    return QUrl(QStringLiteral("qthelp://hexlore.test.index/index/") + page);
}

} // namespace

class IndexPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void keywordsSortedWithoutContextNumbers();
    void typeAhead_data();
    void typeAhead();
    void keysAndMouseOpenTheEntry();
    void severalTopicsOfferAChoice();
    void chooserKeepsSameTitlesApart();
    void followsTheDocumentToAnotherFile();
    void newsletterIndex();
    void keyboardAndAccessibleNames();

private:
    void openFile(const QString &file);
    QLineEdit *filter() const
    {
        // Widgets are found by object name, so renaming one in the pane makes this return null and
        // the tests crash.
        return m_pane->findChild<QLineEdit *>(QStringLiteral("indexFilter"));
    }
    QListView *list() const { return m_pane->findChild<QListView *>(QStringLiteral("indexList")); }
    void type(const QString &text);

    // Declared before the pane, which is built on a bare pointer to it: members are destroyed in
    // reverse order, so the pane goes first.
    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<IndexPane> m_pane;
};

// Gives each test a new document and pane on the index file. The file is opened before the pane is
// built, and the test starts only once both keywords and contents are there.
void IndexPaneTest::init()
{
    m_document = std::make_unique<HelpDocument>(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
        QStringLiteral("/collection.qhc"));
    openFile(kIndexFile);
    m_pane = std::make_unique<IndexPane>(m_document.get());
    m_pane->resize(260, 420);
    m_pane->show();
    // Keyboard focus needs an active window; without it the checks on focusWidget() would fail.
    QVERIFY(QTest::qWaitForWindowActive(m_pane.get()));
    QTRY_VERIFY(!m_pane->entries().isEmpty());
    // The topic chooser takes its titles from the contents, so a test that opened it sooner could
    // see others.
    QTRY_VERIFY(m_document->hasContents());
}

void IndexPaneTest::cleanup()
{
    // The pane goes before the document it points to.
    m_pane.reset();
    m_document.reset();
}

void IndexPaneTest::openFile(const QString &file)
{
    QString reason;
    // On failure this returns only from the helper; the failure is recorded, but the calling test
    // runs on.
    QVERIFY2(m_document->open(file, &reason), qPrintable(reason));
}

// Sends real key presses rather than setting the text, so the list narrows letter by letter as it
// does for a reader.
void IndexPaneTest::type(const QString &text)
{
    m_pane->focusFilter();
    QTest::keyClicks(filter(), text);
}

void IndexPaneTest::keywordsSortedWithoutContextNumbers()
{
    // Neither the keyword named only by its number nor the one without a
    // name shows; a keyword declared twice shows once.
    const QStringList expected{
        "Alpha",     "alphabet soup", "beta",       QStringLiteral("\u00c9mile"),
        "Q&A",       "shared",        "Type alpha", "Volume 2",
        "Volume 10", "Zeta"};
    QCOMPARE(m_pane->entries(), expected);
}

void IndexPaneTest::typeAhead_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("entries");

    // Alpha and alphabet soup start with the text, so they come before Type alpha, which only
    // contains it. Each group keeps the index order.
    QTest::newRow("start first, then inside")
        << "alpha" << QStringList{"Alpha", "alphabet soup", "Type alpha"};
    QTest::newRow("case does not matter")
        << "ALPHA" << QStringList{"Alpha", "alphabet soup", "Type alpha"};
    QTest::newRow("one letter") << "a" << QStringList{"Alpha",  "alphabet soup", "beta", "Q&A",
                                                      "shared", "Type alpha",    "Zeta"};
    QTest::newRow("space inside a name") << "e 1" << QStringList{"Volume 10"};
    QTest::newRow("leading blanks ignored") << "  zet" << QStringList{"Zeta"};
    QTest::newRow("a context number finds nothing") << "1107" << QStringList{};
}

void IndexPaneTest::typeAhead()
{
    QFETCH(QString, text);
    QFETCH(QStringList, entries);

    type(text);
    QCOMPARE(m_pane->entries(), entries);
    auto *message = m_pane->findChild<QLabel *>(QStringLiteral("indexMessage"));
    if (entries.isEmpty()) {
        QVERIFY(message->isVisible());
        // The message quotes the text without its outer blanks, hence trimmed().
        QVERIFY2(message->text().contains(text.trimmed()), qPrintable(message->text()));
    } else {
        QVERIFY(!message->isVisible());
        // The best entry is current, ready for Enter.
        QCOMPARE(list()->currentIndex().data().toString(), entries.first());
    }

    // Clearing the field brings every entry back.
    filter()->clear();
    // Ten is the full list that keywordsSortedWithoutContextNumbers() spells out; a new keyword in
    // the test file changes both.
    QCOMPARE(m_pane->entries().size(), 10);
}

void IndexPaneTest::keysAndMouseOpenTheEntry()
{
    QSignalSpy chosen(m_pane.get(), &IndexPane::topicChosen);

    // Type, then Enter in the field.
    type(QStringLiteral("bet"));
    QTest::keyClick(filter(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    // takeFirst() also empties the spy, so each later step can again expect exactly one signal.
    QCOMPARE(chosen.takeFirst().first().toUrl(), topic(QStringLiteral("b.html")));

    // The arrows in the field move in the list.
    QTest::keyClick(filter(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(filter(), QStringLiteral("alpha"));
    // Typing made row 0, Alpha, current; down, down and up go through rows 1 and 2 and back to 1,
    // alphabet soup.
    QTest::keyClick(filter(), Qt::Key_Down);
    QTest::keyClick(filter(), Qt::Key_Down);
    QTest::keyClick(filter(), Qt::Key_Up);
    QCOMPARE(list()->currentIndex().data().toString(), QStringLiteral("alphabet soup"));
    // The list moved while the field kept the focus, so a reader can go on typing.
    QCOMPARE(QApplication::focusWidget(), filter());
    // The keypad's Enter is another key code than Return, so it is tried on its own.
    QTest::keyClick(filter(), Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst().first().toUrl(), topic(QStringLiteral("c.html")));

    // Enter in the list itself.
    list()->setFocus();
    QTest::keyClick(list()->viewport(), Qt::Key_Down);
    QCOMPARE(list()->currentIndex().data().toString(), QStringLiteral("Type alpha"));
    QTest::keyClick(list(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst().first().toUrl(), topic(QStringLiteral("b.html")));

    // A double-click on an entry.
    filter()->clear();
    // Row 9 is the last of the ten entries and may lie below the visible part of the list.
    const QModelIndex zeta = list()->model()->index(9, 0);
    QCOMPARE(zeta.data().toString(), QStringLiteral("Zeta"));
    list()->scrollTo(zeta);
    // A click outside the viewport would hit no entry, so wait until the whole row is in view.
    QTRY_VERIFY(list()->viewport()->rect().contains(list()->visualRect(zeta)));
    const QPoint at = list()->visualRect(zeta).center();
    doubleClick(list()->viewport(), at);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst().first().toUrl(), topic(QStringLiteral("c.html")));

    // Enter with nothing matching does nothing.
    QTest::keyClick(filter(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(filter(), QStringLiteral("nothing like it"));
    QTest::keyClick(filter(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 0);
}

void IndexPaneTest::severalTopicsOfferAChoice()
{
    QSignalSpy chosen(m_pane.get(), &IndexPane::topicChosen);
    type(QStringLiteral("shared"));

    // The chooser lists each topic once, by its title in the contents; the
    // keys pick one.
    QStringList offered;
    // Set up before the key press: the chooser is modal, so keyClick() below returns only when the
    // dialog has closed. By then the lambda has filled the list it holds by reference.
    whenModal([&offered](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("topicChooser"));
        auto *topics = dialog->findChild<QListWidget *>(QStringLiteral("topicList"));
        for (int row = 0; row < topics->count(); ++row)
            offered << topics->item(row)->text();
        // Down moves from the first topic to the second, "Part of B", so the address checked below
        // has a fragment.
        QTest::keyClick(topics, Qt::Key_Down);
        QTest::keyClick(topics, Qt::Key_Return);
    });
    QTest::keyClick(filter(), Qt::Key_Return);
    QCOMPARE(offered, (QStringList{"Page A", "Part of B"}));
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst().first().toUrl(), topic(QStringLiteral("b.html#part")));

    // Cancelled: nothing opens.
    whenModal([](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // The field still holds "shared", so Enter opens the same chooser again.
    QTest::keyClick(filter(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 0);

    // A double-click in the chooser opens the topic clicked.
    whenModal([](QDialog *dialog) {
        auto *topics = dialog->findChild<QListWidget *>(QStringLiteral("topicList"));
        const QPoint at = topics->visualItemRect(topics->item(0)).center();
        // visualItemRect() is in viewport coordinates, so the click goes to the viewport and not
        // to the list widget.
        doubleClick(topics->viewport(), at);
    });
    QTest::keyClick(filter(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    QCOMPARE(chosen.takeFirst().first().toUrl(), topic(QStringLiteral("a.html")));
}

void IndexPaneTest::chooserKeepsSameTitlesApart()
{
    // Sections that share a page's title are told apart by where they lead;
    // a keyword with an ampersand is shown as written.
    const QList<KeywordTopic> links{{topic(QStringLiteral("b.html")), QStringLiteral("Page B")},
                                 {topic(QStringLiteral("b.html#part")), QStringLiteral("Page B")},
                                 {topic(QStringLiteral("c.html")), QStringLiteral("Page C")}};
    QStringList offered;
    QString label;
    QString name;
    whenModal([&](QDialog *dialog) {
        auto *topics = dialog->findChild<QListWidget *>(QStringLiteral("topicList"));
        for (int row = 0; row < topics->count(); ++row)
            offered << topics->item(row)->text();
        label = dialog->findChild<QLabel *>()->text();
        name = accessibleName(topics);
        // End goes to the last topic, c.html, which choose() must then return.
        QTest::keyClick(topics, Qt::Key_End);
        QTest::keyClick(topics, Qt::Key_Enter, Qt::KeypadModifier);
    });
    const QUrl url = TopicChooser::choose(m_pane.get(), QStringLiteral("Q&A"), links);
    QCOMPARE(url, topic(QStringLiteral("c.html")));
    QCOMPARE(offered, (QStringList{"Page B (b.html)", "Page B (b.html#part)", "Page C"}));
    // In a label a single ampersand marks the shortcut key, as before "Topics", so the one in the
    // keyword is doubled to show. The accessible name below is plain text and keeps it single.
    QCOMPARE(label, QStringLiteral("&Topics for \u201cQ&&A\u201d:"));
    QCOMPARE(name, QStringLiteral("Topics for Q&A"));

    // No topics, no dialog: nothing is set up here to close one, so a chooser that opened would
    // hold up the test.
    QCOMPARE(TopicChooser::choose(m_pane.get(), QStringLiteral("none"), {}), QUrl());
}

void IndexPaneTest::followsTheDocumentToAnotherFile()
{
    // None of the test file's ten keywords contains "sub", so entries that show up later must come
    // from the newsletter.
    type(QStringLiteral("sub"));
    QVERIFY(m_pane->entries().isEmpty());

    // The newsletter's keywords replace the test file's, and the typed text
    // still narrows them.
    openFile(kNewsletter);
    QTRY_VERIFY(!m_pane->entries().isEmpty());
    // "Renewing a subscription" sorts earlier but only contains the text; an entry that starts
    // with it comes first.
    QCOMPARE(m_pane->entries().first(), QStringLiteral("Subscriber number"));
    QVERIFY(m_pane->entries().contains(QStringLiteral("Renewing a subscription")));
    QVERIFY(!m_pane->entries().contains(QStringLiteral("alphabet soup")));

    // With "sub" still in the field, the ten entries of the index file would stay hidden.
    filter()->clear();
    openFile(kIndexFile);
    QTRY_COMPARE(m_pane->entries().size(), 10);
}

void IndexPaneTest::newsletterIndex()
{
    openFile(kNewsletter);
    // The list may still show the old file's keywords, so wait for one that only the newsletter
    // has.
    QTRY_VERIFY(m_pane->entries().contains(QStringLiteral("Subscription order form")));
    const QStringList all = m_pane->entries();
    // Enough to be an index, no context numbers, sorted as a reader sorts.
    QVERIFY(all.size() >= 25);
    for (const QString &entry : all) {
        bool number = false;
        // The flag is set only when the whole entry is a number, so a name that merely contains
        // digits passes.
        entry.toInt(&number);
        QVERIFY2(!number, qPrintable(entry));
    }
    QStringList sorted = all;
    // This order is simpler than the pane's: it would put Volume 10 before Volume 2 and sort
    // accented letters last. It fits as long as the newsletter's keywords do not depend on either.
    std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    });
    QCOMPARE(all, sorted);

    // Type ahead to the order form and open it.
    QSignalSpy chosen(m_pane.get(), &IndexPane::topicChosen);
    type(QStringLiteral("subscription o"));
    QCOMPARE(m_pane->entries(), QStringList{"Subscription order form"});
    QTest::keyClick(filter(), Qt::Key_Return);
    QCOMPARE(chosen.size(), 1);
    // fileName() leaves out folder and fragment, so only the page is checked.
    QCOMPARE(chosen.first().first().toUrl().fileName(), QStringLiteral("subscribe.html"));
}

void IndexPaneTest::keyboardAndAccessibleNames()
{
    // The focus starts in the list, so the next check shows that focusFilter() really moves it.
    list()->setFocus();
    m_pane->focusFilter();
    QCOMPARE(QApplication::focusWidget(), filter());
    QTest::keyClick(filter(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), list());
    for (QWidget *child : m_pane->findChildren<QWidget *>()) {
        // Qt::StrongFocus and Qt::WheelFocus include this bit, so the test covers each child that
        // Tab can reach, including one added later.
        if (child->focusPolicy() & Qt::TabFocus)
            QVERIFY2(!accessibleName(child).isEmpty(), qPrintable(child->objectName()));
    }
    QCOMPARE(accessibleName(filter()), QStringLiteral("Look for index entry"));
    QCOMPARE(accessibleName(list()), QStringLiteral("Index entries"));
}

HEXLORE_TEST_MAIN(IndexPaneTest)
#include "tst_IndexPane.moc"
