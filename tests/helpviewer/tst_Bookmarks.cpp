// Bookmarks: what reaches the viewer's settings file, how they find their
// page again in a new build of the help file, the pane and the add dialog.
#include "panes/AddBookmarkDialog.h"
#include "store/BookmarkManager.h"
#include "panes/BookmarksPane.h"
#include "document/HelpDocument.h"
#include "store/ViewerKeys.h"
#include "settings/SettingsStore.h"

#include "TestEnvironment.h"
#include "WidgetActions.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSettings>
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

using hexlore::SettingsStore;

// QStringLiteral needs a literal, so the build has to define the macro as quoted text.
const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);
const QString kSecond = QStringLiteral(SECOND_HELP_FILE); // same namespace, a new build
const QString kNs = QStringLiteral("com.brindlecote.hexlore.newsletter");

// The path is spelled out here instead of being asked of SettingsStore; init() compares the two,
// so a store that writes elsewhere fails there first.
QString viewerSettingsFile()
{
    return hexlore::test::userDirsRoot() + QStringLiteral("/config/Brindlecote/hexlore-help.conf");
}

// The bookmarks the settings file holds, read from a copy of it: settings
// objects of one process share what they read, so only a fresh path shows
// what really reached the disk. Plain QSettings reads it, as any other
// program would: a value that comes back as anything but the one text
// written is a fault of the file.
QList<Bookmark> bookmarksOnDisk()
{
    // The number gives each call a path of its own: disk-1.conf, disk-2.conf and so on.
    // QFile::copy() does not overwrite, so a name used twice would fail to copy and look like an
    // empty list.
    static int copies = 0;
    const QString copy =
        hexlore::test::userDirsRoot() + QStringLiteral("/disk-%1.conf").arg(++copies);
    // A copy that fails, as when there is no settings file, counts as no bookmarks.
    if (!QFile::copy(viewerSettingsFile(), copy))
        return {};
    QSettings settings(copy, QSettings::IniFormat);
    settings.beginGroup(QStringLiteral("Bookmarks"));
    const auto value = [&settings](int number, const char *field) {
        const QVariant stored =
            settings.value(QStringLiteral("%1/%2").arg(number).arg(QLatin1String(field)));
        if (!stored.isValid())
            return QString();
        // Read back as a list (an unquoted comma), it is not the text written.
        return stored.typeId() == QMetaType::QString ? stored.toString()
                                                     : QStringLiteral("<not one text>");
    };
    QList<Bookmark> found;
    // Entries are numbered from 1 without gaps, and the first number with no Path ends the list:
    // with three bookmarks, 4/Path is missing and stops the loop. An empty Name does not stop it.
    // Number 1 on the disk is index 0 in the manager.
    for (int number = 1; !value(number, "Path").isEmpty(); ++number)
        found.append({value(number, "Name"), value(number, "Namespace"), value(number, "Path"),
                      value(number, "File")});
    return found;
}

// Bookmarks made here share namespace and help file, so within a test they differ only by name and
// path.
Bookmark bookmark(const QString &name, const QString &path = QStringLiteral("/hexlore/issue.html"))
{
    return {name, kNs, path, QStringLiteral("hxlr32.bch")};
}

// True while a name in the list is being edited in place.
bool editing(QListWidget *list)
{
    // The editor of a list item is a child widget inside the list that takes the focus. Focus on
    // the list itself means no name is being edited, and with no active window there is no focus
    // widget at all.
    QWidget *focus = QApplication::focusWidget();
    return focus && focus != list && list->isAncestorOf(focus);
}

} // namespace

// Qt Test runs the private slots in the order declared, with init() and cleanup() around each test
// and each data row, so no test sees the bookmarks of another.
class BookmarksTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void namesSurvive_data();
    void namesSurvive();
    void everyChangeReachesTheDiskAtOnce();
    void addressOfABookmark();
    void survivesANewBuildOfTheHelpFile();
    void paneOpensRenamesAndDeletes();
    void paneFollowsTheManager();
    void paneKeyboardAndNames();
    void addDialog();

private:
    // The manager is built on the store and so is declared after it: members are destroyed in
    // reverse order, which takes the manager away first.
    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<BookmarkManager> m_manager;
};

void BookmarksTest::init()
{
    // The file has to go before the store is made, or the bookmarks of the previous test would be
    // read in again. A missing file only makes remove() return false, which is ignored.
    QFile::remove(viewerSettingsFile());
    m_store = std::make_unique<SettingsStore>();
    m_manager = std::make_unique<BookmarkManager>(*m_store);
    // The tests address bookmarks by index, so one left over would shift them all. A failure here
    // skips the test function.
    QVERIFY(m_manager->bookmarks().isEmpty());
    // The viewer's own file, not the launcher's.
    QCOMPARE(m_store->fileName(QString(hexlore::viewerkeys::kApp)), viewerSettingsFile());
}

void BookmarksTest::cleanup()
{
    m_manager.reset();
    m_store.reset();
}

// Most rows hold characters that mean something in an INI file, where a value written without
// quotes or escapes would be read back changed.
void BookmarksTest::namesSurvive_data()
{
    QTest::addColumn<QString>("name");
    QTest::newRow("quotes") << R"(He said "hi" & 'bye')";
    QTest::newRow("equals and semicolons") << "a=b; c=d;";
    QTest::newRow("line breaks") << "line one\nline two\r\nline three";
    QTest::newRow("non-ASCII") << QStringLiteral(
        "Gr\u00f6\u00dfe \u2013 \u65e5\u672c\u8a9e \U0001F600");
    QTest::newRow("backslashes, brackets, percent") << R"(C:\path\[Bookmarks]\%20%U)";
    // Unquoted, QSettings splits this at the commas into a list, which bookmarksOnDisk() turns
    // into "<not one text>" so that the comparison fails.
    QTest::newRow("commas read as a list elsewhere") << "one, two, three";
    // Blanks at the ends of an INI value are dropped unless the value is quoted.
    QTest::newRow("blanks around") << "  padded  ";
    // An unquoted semicolon starts a comment for QSettings and would cut the name off after "#not
    // a comment".
    QTest::newRow("comment sign") << "#not a comment ;nor this";
    QTest::newRow("empty") << "";
}

void BookmarksTest::namesSurvive()
{
    QFETCH(QString, name);
    // The name under test stands between two plain ones, so a line break or quote that spills out
    // of its value also shows as damage to a neighbour.
    const QList<Bookmark> expected{bookmark(QStringLiteral("before")),
                                   bookmark(name, QStringLiteral("/hexlore/subscribe.html#renew")),
                                   bookmark(QStringLiteral("after"))};
    for (const Bookmark &b : expected)
        m_manager->add(b);
    // Memory is compared before the disk, which tells a name changed by add() from one changed in
    // writing.
    QCOMPARE(m_manager->bookmarks(), expected);
    QCOMPARE(bookmarksOnDisk(), expected);

    // A new start of the viewer reads them back.
    m_manager.reset();
    // Both objects go before the second store is made, manager first. The later reset() calls in
    // cleanup() then find null pointers and do nothing.
    m_store.reset();
    SettingsStore store;
    QCOMPARE(BookmarkManager(store).bookmarks(), expected);
}

void BookmarksTest::everyChangeReachesTheDiskAtOnce()
{
    int changes = 0;
    // The lambda refers to a local variable, so the manager must not emit once this function has
    // returned; cleanup() destroys it next.
    connect(m_manager.get(), &BookmarkManager::changed, this, [&changes] { ++changes; });

    m_manager->add(bookmark(QStringLiteral("Zanzibar")));
    m_manager->add(
        bookmark(QStringLiteral("Ring buffers"), QStringLiteral("/hexlore/ringbuffer.html")));
    m_manager->add(
        bookmark(QStringLiteral("Renewing"), QStringLiteral("/hexlore/subscribe.html#renew")));
    QCOMPARE(changes, 3);
    QCOMPARE(bookmarksOnDisk().size(), 3);

    // Indexes count from 0: this is the second bookmark, kept as number 2 in the file.
    m_manager->rename(1, QStringLiteral("Buffers that wrap"));
    QCOMPARE(changes, 4);
    QCOMPARE(bookmarksOnDisk().at(1).name, QStringLiteral("Buffers that wrap"));

    // Removing renumbers the rest, and nothing of the removed one stays in
    // the file.
    m_manager->remove(0);
    QCOMPARE(changes, 5);
    const QList<Bookmark> rest{
        bookmark(QStringLiteral("Buffers that wrap"), QStringLiteral("/hexlore/ringbuffer.html")),
        bookmark(QStringLiteral("Renewing"), QStringLiteral("/hexlore/subscribe.html#renew"))};
    // "Ring buffers", since renamed, moved from number 2 to 1 and "Renewing" from 3 to 2. Had
    // number 1 been left as a hole, the reading would stop at once and give an empty list.
    QCOMPARE(bookmarksOnDisk(), rest);
    QFile file(viewerSettingsFile());
    // Text mode turns CRLF into LF, so the section header can be compared as a whole line below.
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QByteArray text = file.readAll();
    file.close();
    // The raw text is searched because bookmarksOnDisk() stops at the first gap and would miss a
    // stray key behind it.
    QVERIFY(!text.contains("Zanzibar"));
    // They sit in the section the README names.
    QVERIFY2(text.split('\n').contains("[Bookmarks]"), text.constData());

    // Out-of-range or unchanged requests change nothing.
    m_manager->remove(2);
    m_manager->remove(-1);
    m_manager->rename(5, QStringLiteral("nobody"));
    m_manager->rename(0, QStringLiteral("Buffers that wrap"));
    // A bookmark without a path is refused; in the file, an empty Path would read as the end of
    // the list.
    m_manager->add(bookmark(QStringLiteral("no page"), QString()));
    QCOMPARE(changes, 5);
    QCOMPARE(bookmarksOnDisk(), rest);

    // The higher index goes first, so 0 is still valid for the second call. Each removal signals
    // once, which takes the count from 5 to 7.
    m_manager->remove(1);
    m_manager->remove(0);
    QCOMPARE(changes, 7);
    QVERIFY(bookmarksOnDisk().isEmpty());
    SettingsStore store;
    QVERIFY(BookmarkManager(store).bookmarks().isEmpty());
}

void BookmarksTest::addressOfABookmark()
{
    // The namespace is the host of the address. pathOf() leaves it out but keeps the fragment, and
    // urlOf() puts it back from the bookmark.
    const QUrl topic(QStringLiteral("qthelp://%1/hexlore/subscribe.html#renew").arg(kNs));
    const QString path = BookmarkManager::pathOf(topic);
    QCOMPARE(path, QStringLiteral("/hexlore/subscribe.html#renew"));
    QCOMPARE(BookmarkManager::urlOf(bookmark(QStringLiteral("x"), path)), topic);

    // Characters that need escaping in an address come back the same.
    const QUrl odd(QStringLiteral("qthelp://%1/hexlore/a%20page%25.html").arg(kNs));
    QCOMPARE(BookmarkManager::urlOf(bookmark(QStringLiteral("x"), BookmarkManager::pathOf(odd))),
             odd);
    // Without a fragment no "#" may be added to the path.
    const QUrl plain(QStringLiteral("qthelp://%1/hexlore/issue.html").arg(kNs));
    QCOMPARE(BookmarkManager::pathOf(plain), QStringLiteral("/hexlore/issue.html"));
}

void BookmarksTest::survivesANewBuildOfTheHelpFile()
{
    HelpDocument document(QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
                          QStringLiteral("/collection.qhc"));
    QString reason;
    QVERIFY2(document.open(kSample, &reason), qPrintable(reason));
    const QUrl first = document.topicUrl(10);
    const QUrl details = document.topicUrl(20);
    // Without a fragment here, the comparison of the second bookmark below would not show that the
    // place within a page is kept.
    QVERIFY(details.hasFragment());
    // The namespace comes from the open document, not from kNs, because these addresses have to
    // lead to real pages.
    m_manager->add({QStringLiteral("First"), document.namespaceName(),
                    BookmarkManager::pathOf(first), QStringLiteral("sample.hlp")});
    m_manager->add({QStringLiteral("Details"), document.namespaceName(),
                    BookmarkManager::pathOf(details), QStringLiteral("sample.hlp")});
    QCOMPARE(BookmarkManager::urlOf(m_manager->bookmarks().at(1)), details);
    QVERIFY(document.data(BookmarkManager::urlOf(m_manager->bookmarks().at(0)))
                .contains("First topic body."));

    // The new build, at another path: the same bookmark finds the page's
    // new text. The page the new build lacks stays listed.
    QVERIFY2(document.open(kSecond, &reason), qPrintable(reason));
    // A second store and manager stand in for a restart, so the bookmarks come from what was saved
    // and not from m_manager.
    SettingsStore store;
    BookmarkManager restarted(store);
    QCOMPARE(restarted.bookmarks().size(), 2);
    QVERIFY(document.data(BookmarkManager::urlOf(restarted.bookmarks().at(0)))
                .contains("Second edition body."));
    // For an address with no page in the open file, data() gives empty bytes.
    QVERIFY(document.data(BookmarkManager::urlOf(restarted.bookmarks().at(1))).isEmpty());
    BookmarksPane pane(&restarted);
    QCOMPARE(pane.findChild<QListWidget *>(QStringLiteral("bookmarksList"))->count(), 2);
}

void BookmarksTest::paneOpensRenamesAndDeletes()
{
    const QList<Bookmark> marks{
        bookmark(QStringLiteral("Alpha"), QStringLiteral("/hexlore/a.html")),
        bookmark(QStringLiteral("Beta"), QStringLiteral("/hexlore/b.html")),
        bookmark(QStringLiteral("Gamma"), QStringLiteral("/hexlore/c.html"))};
    for (const Bookmark &b : marks)
        m_manager->add(b);
    BookmarksPane pane(m_manager.get());
    pane.resize(260, 320);
    pane.show();
    // Key presses and the focus checks below go by QApplication::focusWidget(), which is null
    // while no window of the program is active.
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    auto *list = pane.findChild<QListWidget *>(QStringLiteral("bookmarksList"));
    auto *rename = pane.findChild<QPushButton *>(QStringLiteral("renameBookmarkButton"));
    auto *remove = pane.findChild<QPushButton *>(QStringLiteral("deleteBookmarkButton"));
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->item(2)->text(), QStringLiteral("Gamma"));
    QList<Bookmark> opened;
    connect(&pane, &BookmarksPane::bookmarkOpened, this,
            [&opened](const Bookmark &b) { opened.append(b); });

    // Enter and a double-click open.
    list->setFocus();
    // The first row is current without being clicked, so Return has something to open.
    QCOMPARE(list->currentRow(), 0);
    QTest::keyClick(list, Qt::Key_Return);
    // visualItemRect() is in viewport coordinates, and the viewport is what receives an item
    // view's mouse events.
    doubleClick(list->viewport(), list->visualItemRect(list->item(2)).center());
    // The exact list also shows that each action opened its bookmark once: a double-click that
    // fired twice would add a third entry.
    QCOMPARE(opened, (QList<Bookmark>{marks.at(0), marks.at(2)}));

    // F2 renames in place; the new name is on the disk at once.
    list->setCurrentRow(1);
    QTest::keyClick(list, Qt::Key_F2);
    QVERIFY(editing(list));
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("Beta = \"second\""));
    QTest::keyClick(editor, Qt::Key_Return);
    // The view closes and deletes its editor through the event loop, hence the wait. The old
    // editor pointer must not be used afterwards; each rename below fetches the new one.
    QTRY_VERIFY(!editing(list));
    QCOMPARE(m_manager->bookmarks().at(1).name, QStringLiteral("Beta = \"second\""));
    QCOMPARE(bookmarksOnDisk().at(1).name, QStringLiteral("Beta = \"second\""));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Beta = \"second\""));

    // The button renames too; a name emptied is put back, Escape cancels.
    rename->click();
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Refusing an empty name is the pane's rule. The manager itself stores one, as the "empty" row
    // of namesSurvive() shows.
    editor->clear();
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_VERIFY(!editing(list));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Beta = \"second\""));
    QCOMPARE(m_manager->bookmarks().at(1).name, QStringLiteral("Beta = \"second\""));
    rename->click();
    editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("never"));
    QTest::keyClick(editor, Qt::Key_Escape);
    QTRY_VERIFY(!editing(list));
    QCOMPARE(m_manager->bookmarks().at(1).name, QStringLiteral("Beta = \"second\""));

    // Delete in the list removes the current one; the next becomes current.
    QCOMPARE(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Delete);
    QCOMPARE(list->count(), 2);
    // Row 1 of three was removed, so "Gamma" moved up from row 2 into its place.
    QCOMPARE(list->currentItem()->text(), QStringLiteral("Gamma"));
    QCOMPARE(bookmarksOnDisk(), (QList<Bookmark>{marks.at(0), marks.at(2)}));

    // The button too, down to none: then the pane says how to add one.
    auto *message = pane.findChild<QLabel *>(QStringLiteral("bookmarksMessage"));
    QVERIFY(!message->isVisible());
    // Each click removes the current bookmark: first "Gamma", then "Alpha", which must have become
    // current for the second click to work.
    remove->click();
    remove->click();
    QCOMPARE(list->count(), 0);
    QVERIFY(bookmarksOnDisk().isEmpty());
    QVERIFY(message->isVisible());
    QVERIFY(!rename->isEnabled());
    QVERIFY(!remove->isEnabled());
    QTest::keyClick(list, Qt::Key_Delete); // harmless
    QTest::keyClick(list, Qt::Key_Return);
    // Still the two from the start: Return on an empty list opened nothing.
    QCOMPARE(opened.size(), 2);
}

void BookmarksTest::paneFollowsTheManager()
{
    BookmarksPane pane(m_manager.get());
    auto *list = pane.findChild<QListWidget *>(QStringLiteral("bookmarksList"));
    QCOMPARE(list->count(), 0);
    m_manager->add(bookmark(QStringLiteral("Added by Ctrl+D")));
    QCOMPARE(list->count(), 1);
    QCOMPARE(list->item(0)->text(), QStringLiteral("Added by Ctrl+D"));
    // The first bookmark added becomes current by itself, so the keys and buttons have one to act
    // on.
    QCOMPARE(list->currentRow(), 0);
    QVERIFY(list->item(0)->toolTip().contains(QStringLiteral("/hexlore/issue.html")));
    m_manager->rename(0, QStringLiteral("Renamed"));
    QCOMPARE(list->item(0)->text(), QStringLiteral("Renamed"));

    // A name over several lines shows on one; a blank one by its page.
    m_manager->add(bookmark(QStringLiteral("Two\nlines"), QStringLiteral("/hexlore/two.html")));
    m_manager->add(bookmark(QStringLiteral("  "), QStringLiteral("/hexlore/blank.html")));
    QCOMPARE(list->item(1)->text(), QStringLiteral("Two lines"));
    QCOMPARE(list->item(2)->text(), QStringLiteral("/hexlore/blank.html"));
    // Only the text shown was joined to one line; the stored name keeps its line break.
    QCOMPARE(m_manager->bookmarks().at(1).name, QStringLiteral("Two\nlines"));
}

void BookmarksTest::paneKeyboardAndNames()
{
    // One bookmark is needed: with an empty list both buttons are disabled, and Tab skips disabled
    // widgets.
    m_manager->add(bookmark(QStringLiteral("One")));
    BookmarksPane pane(m_manager.get());
    pane.show();
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    auto *list = pane.findChild<QListWidget *>(QStringLiteral("bookmarksList"));
    list->setFocus();
    QStringList stops;
    for (int i = 0; i < 3; ++i) {
        QWidget *focus = QApplication::focusWidget();
        stops << focus->objectName();
        QVERIFY2(!accessibleName(focus).isEmpty(), qPrintable(focus->objectName()));
        QTest::keyClick(focus, Qt::Key_Tab);
    }
    QCOMPARE(stops, (QStringList{"bookmarksList", "renameBookmarkButton", "deleteBookmarkButton"}));
    QCOMPARE(accessibleName(list), QStringLiteral("Bookmarks"));
}

void BookmarksTest::addDialog()
{
    // The topic's title is offered, selected so typing replaces it.
    QString offered;
    QString selected;
    // askName() does not return until its dialog closes, so the steps are set up beforehand. They
    // have to close the dialog themselves, and what they record is checked after askName()
    // returns.
    whenModal([&](QDialog *dialog) {
        QCOMPARE(dialog->objectName(), QStringLiteral("addBookmarkDialog"));
        auto *name = dialog->findChild<QLineEdit *>(QStringLiteral("bookmarkName"));
        offered = name->text();
        selected = name->selectedText();
        QVERIFY(!accessibleName(name).isEmpty());
        // End drops the selection, so the typing is added to the title instead of replacing it.
        // The two blanks typed last are trimmed from the result.
        QTest::keyClick(name, Qt::Key_End);
        QTest::keyClicks(name, QStringLiteral(" (mine)  "));
        QTest::keyClick(name, Qt::Key_Return);
    });
    std::optional<QString> name =
        AddBookmarkDialog::askName(nullptr, QStringLiteral("Ring Buffers"));
    QCOMPARE(offered, QStringLiteral("Ring Buffers"));
    QCOMPARE(selected, QStringLiteral("Ring Buffers"));
    QCOMPARE(name, std::optional<QString>(QStringLiteral("Ring Buffers (mine)")));

    // Escape adds nothing.
    whenModal([](QDialog *dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    // No value means cancelled, which keeps it apart from any name.
    QCOMPARE(AddBookmarkDialog::askName(nullptr, QStringLiteral("Ring Buffers")), std::nullopt);

    // A blank name cannot be added; a title over several lines is offered on one.
    bool addEnabled = true;
    whenModal([&](QDialog *dialog) {
        auto *field = dialog->findChild<QLineEdit *>(QStringLiteral("bookmarkName"));
        offered = field->text();
        field->setText(QStringLiteral("   "));
        addEnabled =
            dialog->findChild<QPushButton *>(QStringLiteral("addBookmarkButton"))->isEnabled();
        QTest::keyClick(field, Qt::Key_Return);
        // Return leaves the dialog open when the blank name is refused; without reject() askName()
        // would then wait forever.
        if (dialog->isVisible())
            dialog->reject();
    });
    QCOMPARE(AddBookmarkDialog::askName(nullptr, QStringLiteral("Two\nlines")), std::nullopt);
    QCOMPARE(offered, QStringLiteral("Two lines"));
    QVERIFY(!addEnabled);
}

HEXLORE_TEST_MAIN(BookmarksTest)
#include "tst_Bookmarks.moc"
