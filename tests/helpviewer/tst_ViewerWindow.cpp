// The viewer's window, document and command line in-process, against the
// sample help file built from fixtures/sample.
#include "handover/CommandLine.h"
#include "page/HelpBrowser.h"
#include "document/HelpDocument.h"
#include "handover/HelpRequest.h"
#include "panes/IndexPane.h"
#include "panes/PaneTabs.h"
#include "window/ViewerWindow.h"
#include "panes/ZoomController.h"

#include "TestEnvironment.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QScrollBar>
#include <QSettings>
#include <QSplitter>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTreeView>

#include <memory>

namespace {

const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);
const QString kSecond = QStringLiteral(SECOND_HELP_FILE); // same namespace, other text

// Where the README says the viewer keeps what it remembers.
QString viewerSettingsFile()
{
    // With XDG_CONFIG_HOME unset this would name a path under the root directory, so the variable
    // has to be set before a case runs.
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brindlecote/hexlore-help.conf");
}

// Each window that makeWindow() builds is given this same path, so a second one in a case finds
// what the first left there. init() does not remove the file.
QString collectionFile()
{
    return QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/collection.qhc");
}

// A number asks for that topic; std::nullopt asks for the file as a whole.
HelpRequest request(const QString &file, std::optional<qint32> context)
{
    return HelpRequest{file, context};
}

// Clicks the link with this href where it is drawn, as a reader would.
bool clickLink(HelpBrowser *browser, const QString &href)
{
    for (QTextBlock block = browser->document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // The href is compared as the page writes it, relative and unresolved, so callers pass
            // "first.html" and not a full address.
            if (fragment.charFormat().anchorHref() != href)
                continue;
            QTextCursor cursor(browser->document());
            // One character into the link, since a cursor at the very start stands on the border
            // with the text before it and a click there could miss.
            cursor.setPosition(fragment.position() + 1);
            browser->ensureCursorVisible();
            browser->setTextCursor(cursor);
            // cursorRect() answers in the viewport's coordinates, which is why the click goes to
            // the viewport and not to the browser itself.
            const QRect rect = browser->cursorRect(cursor);
            QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, rect.center());
            return true;
        }
    }
    // Callers verify the result, so a page that lacks the link fails the case at once instead of
    // at some later title.
    return false;
}

// How many pixels of the browser's visible page have this colour.
int countPixels(HelpBrowser *browser, const QColor &colour)
{
    // The grab has device pixels, not logical ones: on a screen with ratio 2 the image is twice as
    // wide and high. Callers that expect an exact count therefore multiply by the ratio.
    const QImage shot = browser->viewport()->grab().toImage();
    int count = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixelColor(x, y) == colour;
    return count;
}

const QColor kRed(0xc8, 0x1e, 0x3c);  // fixtures/sample/images/pic.png
const QColor kBlue(0x1e, 0x3c, 0xc8); // fixtures/second-edition/images/pic.png

} // namespace

// Drives a real ViewerWindow over a real HelpDocument and reads the outcome from titles, page
// text, actions and grabbed pixels. Each case, and each data row, starts with a new pair and no
// settings file. Calling makeWindow() again within a case stands for a fresh start of the viewer:
// the objects are new, but the settings and the collection on disk are those the previous window
// left.
class HelpViewerTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void showsRequest_data();
    void showsRequest();
    void wholeFileKeepsTheReadersPlace();
    void linksHistoryAndContents();
    void pictureFromTheHelpFileIsDrawn();
    void sameNamespaceAtAnotherPath();
    void rebuiltFileAtTheSamePath();
    void leftoverCollectionIsLeftAlone();

    void shortcuts_data();
    void shortcuts();
    void zoomScalesTextAndPictures();
    void zoomKeysWheelAndLimits();
    void stateIsRemembered();
    void wholeFileOpensTheLastTopicRead();
    void copyAndSelectAll();
    void toolsAreBuiltOnFirstUse();

    void commandLine_data();
    void commandLine();
    void requestSurvivesTheSocket();

private:
    void makeWindow();

    // One folder for all cases and rows, so files made by one are still there for the next.
    // QFile::copy() refuses to overwrite, hence the removals before copies.
    QTemporaryDir m_files;
    // The window gets a bare pointer to this document. Declared first, the document is also
    // destroyed last.
    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<ViewerWindow> m_window;
};

// Of what a viewer leaves on disk only the settings go; the collection stays from case to case.
void HelpViewerTest::init()
{
    QVERIFY(QFile::exists(kSample));
    // Each case starts from a viewer that remembers nothing.
    QFile::remove(viewerSettingsFile());
    makeWindow();
}

// The window goes first because it still points at the document.
void HelpViewerTest::cleanup()
{
    m_window.reset();
    m_document.reset();
}

// The old window must be gone before the assignment below destroys the document it points at.
// Cases call this in the middle to get a second viewer.
void HelpViewerTest::makeWindow()
{
    m_window.reset();
    m_document = std::make_unique<HelpDocument>(collectionFile());
    m_window = std::make_unique<ViewerWindow>(m_document.get());
}

void HelpViewerTest::showsRequest_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("context"); // -1: the file as a whole
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("scrolled");

    // These are only names at this point. showsRequest() writes the second and third file before
    // it uses them, and nothing creates the first.
    const QString missing = m_files.filePath(QStringLiteral("nosuch.hlp"));
    const QString notHelp = m_files.filePath(QStringLiteral("notes.hlp"));
    const QString empty = m_files.filePath(QStringLiteral("empty.hlp"));

    QTest::newRow("known topic") << kSample << 10 << "First Topic - Sample Help"
                                 << "First topic body." << false;
    // Numbers 20 and 21 lead to one page and differ only in the anchor. The title and text are the
    // same for both, so the scroll position alone tells them apart.
    QTest::newRow("topic with an anchor scrolls to it")
            << kSample << 20 << "Long Topic - Sample Help" << "Details body." << true;
    QTest::newRow("same page without the anchor stays at the top")
            << kSample << 21 << "Long Topic - Sample Help" << "Details body." << false;
    QTest::newRow("whole file opens the first contents entry")
            << kSample << -1 << "Introduction - Sample Help" << "Introduction body." << false;
    QTest::newRow("unknown number")
            << kSample << 4242 << "Topic not found - Sample Help"
            << "The topic 4242 does not exist in Sample Help." << false;
    QTest::newRow("missing file")
            << missing << 10 << "Cannot find the help file - nosuch.hlp"
            << QStringLiteral("Cannot find the help file %1.\nThe file does not exist.").arg(missing)
            << false;
    // The text column is searched for within the page, so the beginning of the message is enough.
    QTest::newRow("file that is not a help file")
            << notHelp << 10 << "Cannot find the help file - notes.hlp"
            << QStringLiteral("Cannot find the help file %1.\nThe file is not a help file").arg(notHelp)
            << false;
    // SQLite takes an empty file for an empty database: it must still be refused.
    QTest::newRow("empty file")
            << empty << -1 << "Cannot find the help file - empty.hlp"
            << "The file is not a help file" << false;
}

// Sends one request to a new window and checks title, text and scroll position together. The
// window is never shown here, so the browser has to lay the page out and reach the anchor while
// hidden.
void HelpViewerTest::showsRequest()
{
    QFETCH(QString, file);
    QFETCH(int, context);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, scrolled);

    // Both files are written anew for every row, including the rows that open something else, so
    // no row depends on the order.
    QFile notes(m_files.filePath(QStringLiteral("notes.hlp")));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.write("These are plain notes, long enough to look like something.\n");
    notes.close();
    QFile empty(m_files.filePath(QStringLiteral("empty.hlp")));
    QVERIFY(empty.open(QIODevice::WriteOnly));
    empty.close();

    // The column's -1 becomes std::nullopt here. A topic numbered -1 could thus not be tested
    // through this table.
    m_window->showRequest(request(file, context < 0 ? std::nullopt : std::optional(context)));

    // Polls while events run, because a page may come only after showRequest() has returned. Once
    // the title fits, the remaining checks look just once.
    QTRY_COMPARE(m_window->windowTitle(), title);
    QVERIFY2(m_window->browser()->toPlainText().contains(text),
             qPrintable(m_window->browser()->toPlainText()));
    // True for any position below the top; the exact value depends on fonts and is left open.
    QCOMPARE(m_window->browser()->verticalScrollBar()->value() > 0, scrolled);
    // Looking at a file must never change it (SQLite would happily turn the
    // empty one into a database).
    QCOMPARE(QFileInfo(empty.fileName()).size(), 0);
}

// Walks one window through a chain of requests, each of which relies on the page the one before it
// left. The order of the steps is therefore part of the test.
void HelpViewerTest::wholeFileKeepsTheReadersPlace()
{
    m_window->showRequest(request(kSample, 21));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Long Topic - Sample Help"));

    // Already showing this file: stay on the topic.
    m_window->showRequest(request(kSample, std::nullopt));
    // The title is already right before this request, so the comparison alone would prove little.
    // One pass of the event loop gives a delayed jump to the first contents entry the chance to
    // show itself.
    QTest::qWait(0);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Long Topic - Sample Help"));

    // After a message about this file, the reader comes back to the topic.
    m_window->showRequest(request(kSample, 4242));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Topic not found - Sample Help"));
    // The message page is not a topic: with no number given, the window has to return to the topic
    // shown before it, number 21, and not to the start of the file.
    m_window->showRequest(request(kSample, std::nullopt));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Long Topic - Sample Help"));

    // A file that cannot be opened leaves the open one usable.
    m_window->showRequest(request(m_files.filePath(QStringLiteral("nosuch.hlp")), 10));
    QVERIFY(m_window->windowTitle().startsWith(QStringLiteral("Cannot find the help file")));
    m_window->showRequest(request(kSample, 10));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
}

// Follows the ways a reader gets about: links, Back and Forward, and the contents tree. The window
// has to be on screen, since the clicks aim at places that exist only after layout.
void HelpViewerTest::linksHistoryAndContents()
{
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    HelpBrowser *browser = m_window->browser();
    QAction *back = m_window->findChild<QAction *>(QStringLiteral("backAction"));
    QAction *forward = m_window->findChild<QAction *>(QStringLiteral("forwardAction"));
    // findChild() gives null when no action has that object name, so this stops the case before
    // the pointers are used.
    QVERIFY(back && forward);

    m_window->showRequest(request(kSample, 50));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Introduction - Sample Help"));
    // The first page shown has nothing before it, so the history must not hold an empty entry.
    QVERIFY(!back->isEnabled());

    QVERIFY(clickLink(browser, QStringLiteral("first.html")));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    QVERIFY(back->isEnabled());

    back->trigger();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Introduction - Sample Help"));
    QVERIFY(forward->isEnabled());
    forward->trigger();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    // Returns to the introduction, as the next link to click is on that page.
    back->trigger();

    // A link to a page the file does not have gets a message, and Back
    // leads out of it.
    QVERIFY(clickLink(browser, QStringLiteral("gone.html")));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Page not found - Sample Help"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("gone.html")));
    back->trigger();
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Introduction - Sample Help"));

    // The contents tree shows the file's table and follows the topic shown.
    QTreeView *tree = m_window->contentsTree();
    // The contents may arrive after the page. Until then the model has no row 0 to ask for.
    QTRY_VERIFY(m_document->hasContents());
    const QModelIndex root = tree->model()->index(0, 0);
    QCOMPARE(root.data().toString(), QStringLiteral("Introduction"));
    QCOMPARE(tree->currentIndex(), root);
    // The third child of the root entry, counted from zero. Its name is checked next, so a
    // reordered sample fails here and not at the click.
    const QModelIndex pictures = tree->model()->index(2, 0, root);
    QCOMPARE(pictures.data().toString(), QStringLiteral("Pictures"));
    // visualRect() is empty for an entry inside a closed branch, and a click at its centre would
    // hit nothing.
    tree->expandAll();
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualRect(pictures).center());
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Pictures - Sample Help"));

    // An anchor's own entry is picked over its page's entry.
    m_window->showRequest(request(kSample, 20));
    QCOMPARE(tree->currentIndex().data().toString(), QStringLiteral("Details"));
}

void HelpViewerTest::pictureFromTheHelpFileIsDrawn()
{
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(kSample, 30));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Pictures - Sample Help"));

    // The picture is solid red: all of it is on the screen.
    const qreal ratio = m_window->browser()->viewport()->devicePixelRatioF();
    // The picture is 40 by 30 logical pixels: 1200 red ones at ratio 1 and 80 * 60 = 4800 at ratio
    // 2. Each side is rounded before multiplying, as whole rows and columns are drawn.
    QCOMPARE(countPixels(m_window->browser(), kRed), qRound(40 * ratio) * qRound(30 * ratio));
}

// Switches between the two files within one window and then in a fresh one. Both have a topic 10
// at the same address, so only the text, the title's ending and the picture's colour show which
// file answered.
void HelpViewerTest::sameNamespaceAtAnotherPath()
{
    // Two files with one namespace, as when a new edition lands in another
    // folder: the engine knows files by namespace, so each switch must
    // replace the registration or the old file's text would be shown.
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    HelpBrowser *browser = m_window->browser();

    m_window->showRequest(request(kSample, 10));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    m_window->showRequest(request(kSample, 30));
    // Gets the red picture loaded first. Without this, finding no red later would not show that a
    // kept picture was dropped.
    QVERIFY(countPixels(browser, kRed) > 0);

    m_window->showRequest(request(kSecond, 10));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help, Second Edition"));
    QVERIFY(browser->toPlainText().contains(QStringLiteral("Second edition body.")));
    // Same picture address, other picture.
    QVERIFY(countPixels(browser, kBlue) > 0);
    // Even a single red pixel would mean the first file's picture was still in use.
    QCOMPARE(countPixels(browser, kRed), 0);
    // Nothing of the other file to go back to.
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("backAction"))->isEnabled());

    // Back to the first file, at the very address just shown.
    m_window->showRequest(request(kSample, 10));
    // The address does not change between these two requests, so a browser that skips loading an
    // equal address would keep the second edition's text.
    QVERIFY(browser->toPlainText().contains(QStringLiteral("First topic body.")));

    // A fresh viewer finds the first file registered in the collection left
    // behind, and still switches.
    makeWindow();
    m_window->showRequest(request(kSecond, 10));
    QVERIFY(m_window->browser()->toPlainText().contains(QStringLiteral("Second edition body.")));
    // The default topic comes from the contents, which may still be loading, so this waits. The
    // row count after it relies on that wait.
    QTRY_COMPARE(m_document->defaultTopicUrl().fileName(), QStringLiteral("first.html"));
    QCOMPARE(m_window->contentsTree()->model()->rowCount(), 1);
}

// Puts two builds one after the other at a single path and opens them with three viewers. Topic 30
// tells them apart: the second edition lacks it and the sample has it.
void HelpViewerTest::rebuiltFileAtTheSamePath()
{
    // A new build replaces the file the collection has registered. A fresh
    // viewer must look topics up in the new build's keywords, not in what
    // the collection copied of the old build's.
    QVERIFY(m_files.isValid());
    const QString path = m_files.filePath(QStringLiteral("newsletter.bch"));
    QFile::remove(path);
    QVERIFY(QFile::copy(kSecond, path));
    m_window->showRequest(request(path, 10));
    QVERIFY(m_window->browser()->toPlainText().contains(QStringLiteral("Second edition body.")));
    m_window->showRequest(request(path, 30));
    // Establishes that this build has no topic 30. The last part of the case looks for the same
    // number in the other build.
    QVERIFY2(m_window->windowTitle().startsWith(QStringLiteral("Topic not found")),
             qPrintable(m_window->windowTitle()));

    // The same file in a fresh viewer: still the same build.
    makeWindow();
    m_window->showRequest(request(path, 10));
    QVERIFY(m_window->browser()->toPlainText().contains(QStringLiteral("Second edition body.")));

    // The new build has a topic the old one lacked.
    makeWindow();
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(kSample, path));
    // A rebuild is newer than what it replaces; the copy's time stamp need
    // not be, so make it so.
    QFile rebuilt(path);
    // ReadWrite keeps the contents, where WriteOnly alone would cut the file to nothing. The file
    // must be open for setFileTime() to work.
    QVERIFY(rebuilt.open(QIODevice::ReadWrite));
    // Five seconds ahead puts the stamp past that of the earlier copy, made moments ago, even
    // where a file system counts only whole seconds.
    QVERIFY(rebuilt.setFileTime(QDateTime::currentDateTime().addSecs(5), QFileDevice::FileModificationTime));
    rebuilt.close();

    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(path, 30));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Pictures - Sample Help"));
    QVERIFY(countPixels(m_window->browser(), kRed) > 0);
}

void HelpViewerTest::leftoverCollectionIsLeftAlone()
{
    // Ends the viewer that init() made, so nothing has the collection in hand while it is
    // overwritten. The later cleanup() then resets the new pair in the usual way.
    cleanup();
    // The folder need not exist yet, and opening a file for writing does not create it.
    QVERIFY(QDir().mkpath(QFileInfo(collectionFile()).absolutePath()));
    QFile collection(collectionFile());
    QVERIFY(collection.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // These bytes do not begin with SQLite's header, so the file cannot be opened as a database.
    // Comparing all of them afterwards shows any repair or rewrite.
    const QByteArray damaged(4096, '\x5a');
    collection.write(damaged);
    collection.close();

    makeWindow();
    m_window->showRequest(request(kSample, 10));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    // Showing topics never needs the engine's collection...
    QVERIFY(collection.open(QIODevice::ReadOnly));
    QCOMPARE(collection.readAll(), damaged);
    collection.close();
    // ...and neither does the keyword index, read from the file itself.
    auto *index = qobject_cast<IndexPane *>(m_window->paneTabs()->pane(QStringLiteral("index")));
    QVERIFY(index);
    QVERIFY(!index->entries().isEmpty());
    QVERIFY(collection.open(QIODevice::ReadOnly));
    QCOMPARE(collection.readAll(), damaged);
}

void HelpViewerTest::shortcuts_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("menu");

    QTest::newRow("print") << "printAction" << "Ctrl+P" << "File";
    // An empty string stands for no shortcut at all; a shortcut added to this action would fail
    // the row.
    QTest::newRow("print preview") << "printPreviewAction" << "" << "File";
    QTest::newRow("close") << "closeAction" << "Ctrl+W" << "File";
    QTest::newRow("copy") << "copyAction" << "Ctrl+C" << "Edit";
    QTest::newRow("select all") << "selectAllAction" << "Ctrl+A" << "Edit";
    QTest::newRow("find") << "findAction" << "Ctrl+F" << "Edit";
    QTest::newRow("find next") << "findNextAction" << "F3" << "Edit";
    QTest::newRow("find previous") << "findPreviousAction" << "Shift+F3" << "Edit";
    // Two keys in the order the action lists them, joined as shortcuts() joins them. Swapping them
    // in the action fails this row.
    QTest::newRow("zoom in") << "zoomInAction" << "Ctrl++; Ctrl+=" << "View";
    QTest::newRow("zoom out") << "zoomOutAction" << "Ctrl+-" << "View";
    QTest::newRow("actual size") << "actualSizeAction" << "Ctrl+0" << "View";
    QTest::newRow("back") << "backAction" << "Alt+Left" << "Go";
    QTest::newRow("forward") << "forwardAction" << "Alt+Right" << "Go";
    QTest::newRow("home") << "homeAction" << "Alt+Home" << "Go";
    QTest::newRow("add bookmark") << "addBookmarkAction" << "Ctrl+D" << "Bookmarks";
    QTest::newRow("manage bookmarks") << "manageBookmarksAction" << "Ctrl+Shift+B" << "Bookmarks";
}

// Compares an action's keys as text and finds the menu it hangs in. Neither needs the window on
// screen.
void HelpViewerTest::shortcuts()
{
    QFETCH(QString, action);
    QFETCH(QString, keys);
    QFETCH(QString, menu);

    auto *found = m_window->findChild<QAction *>(action);
    QVERIFY(found);
    QStringList shortcuts;
    for (const QKeySequence &key : found->shortcuts())
        shortcuts.append(key.toString());
    QCOMPARE(shortcuts.join(QStringLiteral("; ")), keys);
    // Each sits in its menu, whose title the reader knows.
    QMenu *owner = nullptr;
    // Looks only at the entries directly in each top menu. An action moved into a submenu would
    // not be found.
    for (QAction *top : m_window->menuBar()->actions())
        if (top->menu() && top->menu()->actions().contains(found))
            owner = top->menu();
    QVERIFY(owner);
    // The mark for the underlined letter is taken out first, so "&File" and "Fi&le" both count as
    // "File".
    QCOMPARE(owner->title().remove(u'&'), menu);
}

void HelpViewerTest::zoomScalesTextAndPictures()
{
    m_window->resize(800, 600);
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(kSample, 30));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Pictures - Sample Help"));
    HelpBrowser *browser = m_window->browser();
    const qreal ratio = browser->viewport()->devicePixelRatioF();
    // The size at 100 %, because init() removed the stored zoom. Every expected size below is
    // worked out from this one.
    const qreal textSize = browser->font().pointSizeF();

    // Pictures grow and shrink with the text, from their own pixels: solid
    // red all over, not the blend of a stretched small picture.
    for (const int percent : {200, 50, 300, 100}) {
        // The order goes up, down, far up and back, each time from another zoom. At ratio 1 the
        // counts are 80 * 60, 20 * 15, 120 * 90 and 40 * 30. Scaling from the previous picture
        // would blend pixels after the step to 50 %, and the exact counts would fail.
        m_window->zoom()->setPercent(percent);
        QCOMPARE(browser->font().pointSizeF(), textSize * percent / 100);
        QCOMPARE(countPixels(browser, kRed),
                 qRound(40 * ratio * percent / 100) * qRound(30 * ratio * percent / 100));
    }
    // A page shown later comes at the zoom too.
    m_window->zoom()->setPercent(150);
    // Leaves the page and comes back, so the picture is loaded again while the zoom stands at 150
    // % and is not merely rescaled in place.
    m_window->showRequest(request(kSample, 10));
    m_window->showRequest(request(kSample, 30));
    // Half as large again on each side: 40 becomes 60 and 30 becomes 45.
    QCOMPARE(countPixels(browser, kRed), qRound(60 * ratio) * qRound(45 * ratio));
}

void HelpViewerTest::zoomKeysWheelAndLimits()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(kSample, 10));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    ZoomController *zoom = m_window->zoom();
    HelpBrowser *browser = m_window->browser();
    browser->setFocus();

    QTest::keyClick(browser, Qt::Key_Equal, Qt::ControlModifier);
    // The steps are not even: 100, 110, 125. Going down from 125 has to land on 110 again, so both
    // directions share the same stops.
    QCOMPARE(zoom->percent(), 110);
    QTest::keyClick(browser, Qt::Key_Plus, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 125);
    QTest::keyClick(browser, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 110);
    QTest::keyClick(browser, Qt::Key_0, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 100);

    // Ctrl and the wheel, a notch at a time; without Ctrl it scrolls.
    const auto wheel = [&](int delta, Qt::KeyboardModifiers modifiers) {
        // Delivers a wheel event straight to the viewport, handled before the call returns. Qt
        // counts 120 for one notch of a usual wheel; positive turns away from the reader and zooms
        // in.
        const QPoint at = browser->viewport()->rect().center();
        QWheelEvent event(at, browser->viewport()->mapToGlobal(at), {}, {0, delta}, Qt::NoButton,
                          modifiers, Qt::NoScrollPhase, false);
        QApplication::sendEvent(browser->viewport(), &event);
    };
    wheel(120, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 110);
    // Half a notch changes nothing yet. The next half brings the sum to -120 and makes one step,
    // as fine wheels and touchpads need; acting on each event would zoom too fast.
    wheel(-60, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 110);
    wheel(-60, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 100);
    wheel(-120, Qt::NoModifier);
    QCOMPARE(zoom->percent(), 100);

    // The ends the reader is promised, 50 % and 300 %, hold, and their
    // actions say so.
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(browser, Qt::Key_Equal, Qt::ControlModifier);
    // Twenty presses are more than there are stops, so the surplus ones also check that the end
    // holds.
    QCOMPARE(zoom->percent(), 300);
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("zoomInAction"))->isEnabled());
    for (int i = 0; i < 20; ++i)
        QTest::keyClick(browser, Qt::Key_Minus, Qt::ControlModifier);
    QCOMPARE(zoom->percent(), 50);
    QVERIFY(!m_window->findChild<QAction *>(QStringLiteral("zoomOutAction"))->isEnabled());
    // Anything stored is brought into range.
    zoom->setPercent(5000);
    // Out of range values go to the nearer end, not back to 100.
    QCOMPARE(zoom->percent(), 300);
    zoom->setPercent(-3);
    QCOMPARE(zoom->percent(), 50);
}

// Closes one window and opens the next on the same settings, then reads the file itself, and last
// feeds the window values it cannot use.
void HelpViewerTest::stateIsRemembered()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(kSample, 10));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    m_window->resize(700, 500);
    auto *splitter = m_window->findChild<QSplitter *>(QStringLiteral("paneSplitter"));
    QVERIFY(splitter);
    splitter->setSizes({150, 550});
    // Read back instead of using 150 and 550, since the splitter fits the sizes to its handle and
    // to the widths its panes need.
    const QList<int> split = splitter->sizes();
    m_window->zoom()->setPercent(175);
    // The sizes and the zoom have to be set before this, as closing is the last thing that happens
    // to the window before it is replaced.
    QVERIFY(m_window->close());

    makeWindow();
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QCOMPARE(m_window->zoom()->percent(), 175);
    QCOMPARE(m_window->size(), QSize(700, 500));
    QCOMPARE(m_window->findChild<QSplitter *>(QStringLiteral("paneSplitter"))->sizes(), split);

    // What the file holds is text a person can read: the zoom in per cent
    // under [Window], as the bytes on the disk say.
    QFile onDisk(viewerSettingsFile());
    QVERIFY(onDisk.open(QIODevice::ReadOnly | QIODevice::Text));
    const QList<QByteArray> lines = onDisk.readAll().split('\n');
    onDisk.close();
    // The whole line has to match. Without such a line the result is -1, which the next check
    // catches before the loop would start at the top of the file.
    const qsizetype window = lines.indexOf("[Window]");
    QVERIFY(window >= 0);
    bool zoomInWindow = false;
    // Stops at the next section's heading, so a "Zoom=175" kept elsewhere in the file does not
    // count.
    for (qsizetype i = window + 1; i < lines.size() && !lines.at(i).startsWith('['); ++i)
        zoomInWindow = zoomInWindow || lines.at(i) == "Zoom=175";
    QVERIFY2(zoomInWindow, qPrintable(QString::fromUtf8(lines.join('\n'))));
    // The same values again through Qt's own reader, which shows that the file is also well formed
    // for programs.
    QSettings stored(viewerSettingsFile(), QSettings::IniFormat);
    QCOMPARE(stored.value(QStringLiteral("Window/Zoom")).toString(), QStringLiteral("175"));
    QCOMPARE(stored.value(QStringLiteral("Window/Pane")).toString(), QStringLiteral("contents"));

    // Nonsense in the file: the window comes up as designed.
    QVERIFY(m_window->close());
    // The window must be gone before the bad values are written, or anything it saved on its way
    // out could replace them.
    m_window.reset();
    stored.setValue(QStringLiteral("Window/Zoom"), QStringLiteral("lots"));
    stored.setValue(QStringLiteral("Window/Width"), QStringLiteral("-20"));
    stored.setValue(QStringLiteral("Window/Split"), QStringLiteral("1 x 2"));
    stored.setValue(QStringLiteral("Window/Pane"), QStringLiteral("nosuch"));
    // setValue() may keep values in memory for a while; this puts them in the file before the next
    // window reads it.
    stored.sync();
    makeWindow();
    // A word is no number, so the zoom starts at 100. This differs from a number out of range,
    // which setPercent() moves to 50 or 300.
    QCOMPARE(m_window->zoom()->percent(), 100);
    QVERIFY(m_window->width() >= 320);
    // An unknown pane name falls back to the contents, so some pane is current whatever the file
    // says.
    QCOMPARE(m_window->paneTabs()->currentName(), QStringLiteral("contents"));
}

// Goes through three cases across restarts: the remembered page is there, a number is asked for
// instead, and the remembered page is missing from a newer build.
void HelpViewerTest::wholeFileOpensTheLastTopicRead()
{
    m_window->showRequest(request(kSample, 20));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Long Topic - Sample Help"));
    QVERIFY(m_window->close());

    // A fresh viewer asked for the whole file goes back there, anchor and all.
    makeWindow();
    m_window->showRequest(request(kSample, std::nullopt));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("Long Topic - Sample Help"));
    QCOMPARE(m_window->browser()->source().fragment(), QStringLiteral("details"));
    // The address alone could be right with the page still at its top, so the position is checked
    // as well.
    QVERIFY(m_window->browser()->verticalScrollBar()->value() > 0);

    // Asked for a topic, it shows that topic.
    makeWindow();
    m_window->showRequest(request(kSample, 10));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    QVERIFY(m_window->close());

    // A build without that page: the first topic instead.
    QVERIFY(m_files.isValid());
    const QString path = m_files.filePath(QStringLiteral("edition.hlp"));
    QFile::remove(path);
    QVERIFY(QFile::copy(kSample, path));
    makeWindow();
    // Reading topic 30 makes pictures.html the remembered page, the one the other edition does not
    // have.
    m_window->showRequest(request(path, 30));
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Pictures - Sample Help"));
    QVERIFY(m_window->close());
    QVERIFY(QFile::remove(path));
    QVERIFY(QFile::copy(kSecond, path)); // same namespace, no pictures.html
    makeWindow();
    m_window->showRequest(request(path, std::nullopt));
    QTRY_COMPARE(m_window->windowTitle(),
                 QStringLiteral("First Topic - Sample Help, Second Edition"));
}

void HelpViewerTest::copyAndSelectAll()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(kSample, 10));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    QAction *copy = m_window->findChild<QAction *>(QStringLiteral("copyAction"));
    // Nothing is selected yet, so there is nothing to copy. The action becoming enabled below is
    // the sign that a selection was made in the page.
    QVERIFY(!copy->isEnabled());
    // From the contents tree, the window's keys act on the page.
    m_window->contentsTree()->setFocus();
    // The key goes to the tree, which has a select-all of its own. The page's text reaches the
    // clipboard only if the window's shortcut wins.
    QTest::keyClick(m_window->contentsTree(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(copy->isEnabled());
    // Empties what an earlier copy may have left, so the text found afterwards comes from this
    // one.
    QApplication::clipboard()->clear();
    copy->trigger();
    QVERIFY2(QApplication::clipboard()->text().contains(QStringLiteral("First topic body.")),
             qPrintable(QApplication::clipboard()->text()));
}

void HelpViewerTest::toolsAreBuiltOnFirstUse()
{
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    m_window->showRequest(request(kSample, 10));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));

    // What is not on screen at start is not there at all.
    PaneTabs *panes = m_window->paneTabs();
    // Names are known for all panes before any but the first is needed, which lets the tabs be
    // drawn without building what is behind them.
    QCOMPARE(panes->names(), (QStringList{"contents", "index", "search", "bookmarks", "notes"}));
    QVERIFY(!panes->builtPane(QStringLiteral("index")));
    QVERIFY(!panes->builtPane(QStringLiteral("search")));
    QVERIFY(!panes->builtPane(QStringLiteral("bookmarks")));
    QVERIFY(!panes->builtPane(QStringLiteral("notes")));
    QVERIFY(!m_window->findChild<QWidget *>(QStringLiteral("findBar")));
    QVERIFY(!m_window->findChild<QObject *>(QStringLiteral("indexPane")));

    // Each comes with its key, ready for typing.
    QTest::keyClick(m_window->browser(), Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(panes->builtPane(QStringLiteral("index")));
    QCOMPARE(panes->currentName(), QStringLiteral("index"));
    // Opening one pane must not bring the others with it.
    QVERIFY(!panes->builtPane(QStringLiteral("bookmarks")));
    // Focus can arrive a little after the key is handled, so this polls. The field's name shows
    // that typing goes there and not to the pane as a whole.
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("indexFilter"));

    QTest::keyClick(m_window->browser(), Qt::Key_F, Qt::ControlModifier);
    auto *findBar = m_window->findChild<QWidget *>(QStringLiteral("findBar"));
    QVERIFY(findBar && findBar->isVisible());
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("findField"));
    // Sent to the field that has the focus, as a reader's key would be. The bar is hidden, not
    // destroyed, so the pointer can still be asked.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!findBar->isVisible());

    QTest::keyClick(m_window->browser(), Qt::Key_F, Qt::ControlModifier | Qt::ShiftModifier);
    QVERIFY(panes->builtPane(QStringLiteral("search")));
    QCOMPARE(panes->currentName(), QStringLiteral("search"));
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("searchField"));

    QTest::keyClick(m_window->browser(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(panes->currentName(), QStringLiteral("bookmarks"));
    QTRY_COMPARE(QApplication::focusWidget()->objectName(), QStringLiteral("bookmarksList"));
}

void HelpViewerTest::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("context"); // -1: the file as a whole
    QTest::addColumn<QString>("message");

    // The enum travels as an int, a type Qt Test can already hold in a column and print on
    // failure.
    const int show = int(CommandLine::Action::Show);
    const int fail = int(CommandLine::Action::Fail);
    using L = QStringList;
    QTest::newRow("as the launcher asks for a topic")
            << L{"--owner", "71303175", "--context", "1107", "--", "hxlr32.bch"} << show << 1107 << "";
    QTest::newRow("as the launcher asks for the file")
            << L{"--owner", "71303175", "--", "hxlr32.bch"} << show << -1 << "";
    // The dash must not make "-5" an option. Only -1 cannot be used in this table, as it stands
    // for no number.
    QTest::newRow("negative context is a number like any other")
            << L{"--context", "-5", "hxlr32.bch"} << show << -5 << "";
    // After "--" everything is a file name, so "--context" is neither an option nor short of a
    // value.
    QTest::newRow("file named like an option after --") << L{"--", "--context"} << show << -1 << "";
    QTest::newRow("help") << L{"--help"} << int(CommandLine::Action::ShowUsage) << -1 << "Usage:";
    QTest::newRow("no file") << L{"--context", "1107"} << fail << -1 << "no help file";
    QTest::newRow("context not a number") << L{"--context", "abc", "f"} << fail << -1 << "\"abc\"";
    QTest::newRow("context with a fraction") << L{"--context", "1107.5", "f"} << fail << -1 << "1107.5";
    // One more than 2147483647, the largest signed 32-bit number. Cut down to 32 bits it would
    // become a valid but wrong topic.
    QTest::newRow("context beyond 32 bits") << L{"--context", "2147483648", "f"} << fail << -1
                                            << "2147483648";
    // The file comes first here so that nothing follows the option that could pass for its value.
    QTest::newRow("context without value") << L{"f", "--context"} << fail << -1 << "context";
    QTest::newRow("unknown option") << L{"--topic", "1", "f"} << fail << -1 << "topic";
    QTest::newRow("two files") << L{"a.bch", "b.bch"} << fail << -1 << "only one help file";
}

// Parses one row's arguments and checks the request only when there is one to show. For the other
// rows the context column is a filler that is never compared.
void HelpViewerTest::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, action);
    QFETCH(int, context);
    QFETCH(QString, message);

    // The parser expects the program's name in front, as in the list QCoreApplication::arguments()
    // gives.
    arguments.prepend(QStringLiteral("hexlore-help"));
    const CommandLine parsed = CommandLine::parse(arguments);
    QCOMPARE(int(parsed.action), action);
    // An empty expected message is contained in every text, so the rows that show a file check
    // nothing here.
    QVERIFY2(parsed.message.contains(message), qPrintable(parsed.message));
    if (parsed.action == CommandLine::Action::Fail)
        QVERIFY2(parsed.message.contains(QStringLiteral("Usage: hexlore-help")),
                 qPrintable(parsed.message));
    if (parsed.action != CommandLine::Action::Show)
        return;
    QCOMPARE(parsed.request.context.value_or(-1), context);
    // Relative names are made absolute before they travel to another process.
    QCOMPARE(parsed.request.file, QDir::current().absoluteFilePath(arguments.last()));
}

void HelpViewerTest::requestSurvivesTheSocket()
{
    // The lowest 32-bit number, written as a subtraction because 2147483648 does not fit an int
    // and the minus sign is applied only afterwards. The path adds a blank and letters outside
    // ASCII.
    const HelpRequest topic{QStringLiteral("/home/reader/Hexlore Ünïcode/hxlr32.bch"), -2147483647 - 1};
    // No number has to come back as no number, not as 0, which would be a topic.
    const HelpRequest whole{QStringLiteral("/x.bch"), std::nullopt};
    QCOMPARE(HelpRequest::fromBytes(topic.toBytes()), topic);
    QCOMPARE(HelpRequest::fromBytes(whole.toBytes()), whole);
    QVERIFY(!HelpRequest::fromBytes(QByteArray("GET / HTTP/1.0\r\n\r\n")));
    // A request cut short by a single byte is refused whole; no part of it is used.
    QVERIFY(!HelpRequest::fromBytes(topic.toBytes().chopped(1)));
    // One byte too many is refused as well, so the bytes must make up exactly one request.
    QVERIFY(!HelpRequest::fromBytes(topic.toBytes() + '!'));
}

HEXLORE_TEST_MAIN(HelpViewerTest)
#include "tst_ViewerWindow.moc"
