// The Search pane in the real hexlore-help, under an X server, over the small
// generated archive and the sample help files. Keys are real key presses
// (xdotool); what the reader sees tells what happened: the window title names
// the topic shown, the clipboard gets what the reader copies, and the index
// is looked for where the manual page puts the viewer's cache.
#include "SearchFixtures.h"
#include "TestEnvironment.h"
#include "ViewerUnderX.h"

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QLockFile>
#include <QTemporaryDir>
#include <QTest>

using namespace viewerx;
using namespace searchfixtures;

namespace {

const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);
const QString kSecond = QStringLiteral(SECOND_HELP_FILE);
const QString kArchiveTitle = QStringLiteral(" - Hexlore Archive");

// Opens the Search pane with its key and types a query into the field.
void search(const QString &text)
{
    keys({QStringLiteral("ctrl+shift+f")});
    keys({QStringLiteral("ctrl+a"), QStringLiteral("BackSpace")});
    type(text);
}

// Copies the Search field's text. Keys are handled in order, so once the
// clipboard holds it, every key pressed before has been handled too.
void copySearchField()
{
    keys({QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")});
}

// Pixels of the find bar's mark colour in a screenshot of the viewer.
int markedPixels()
{
    const QImage shot = windowImage(viewerWindow());
    const QColor mark(0xff, 0xe4, 0x5c);
    int count = 0;
    for (int y = 0; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x)
            count += shot.pixelColor(x, y) == mark;
    }
    return count;
}

} // namespace

class SearchE2E : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsTheArticle();
    void findsProgrammersTokens();
    void openingMarksHits();
    void hostileQueries();
    void rebuiltFileIsIndexedAgain();
    void deletedIndexIsRebuilt();
    void searchBeforeTheIndexIsReady();

private:
    void openFirst(Viewer &viewer, const QString &query);
    void findsNothing(const QString &query);
};

// Enter opens the best result: the planted topic.
void SearchE2E::openFirst(Viewer &viewer, const QString &query)
{
    const PlantedQuery item = plantedQuery(query);
    QVERIFY2(item.isValid(), qPrintable(query));
    const qsizetype opened = viewer.logLines(QStringLiteral("opened")).size();
    search(query);
    // Enter right after typing searches at once.
    keys({QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), item.title + kArchiveTitle, kDeadlineMs);
    QTRY_COMPARE_WITH_TIMEOUT(viewer.logLines(QStringLiteral("opened")).size(), opened + 1, kDeadlineMs);
    QVERIFY(viewer.logLines(QStringLiteral("opened")).last().endsWith(item.page));
}

// The query pasted into the Search field finds nothing: Enter leaves the
// topic shown. Pasted, as typing cannot give every text (a combining mark).
void SearchE2E::findsNothing(const QString &query)
{
    const QString before = onlyWindowTitle();
    QVERIFY(setClipboardText(query));
    keys({QStringLiteral("ctrl+shift+f")}); // selects the field's text
    keys({QStringLiteral("ctrl+v")});
    keys({QStringLiteral("Return")});
    // A mark typed after Enter tells when the copy is of this field.
    keys({QStringLiteral("End"), QStringLiteral("asciitilde")});
    copySearchField();
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), query + u'~', kDeadlineMs);
    QCOMPARE(onlyWindowTitle(), before);
}

void SearchE2E::findsTheArticle()
{
    Viewer viewer(wholeFile(archiveFile()));
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
    openFirst(viewer, QStringLiteral("quillibrant"));
}

void SearchE2E::findsProgrammersTokens()
{
    Viewer viewer(wholeFile(archiveFile()));
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
    openFirst(viewer, QStringLiteral("C++17"));
    openFirst(viewer, QStringLiteral("0x1F"));
}

void SearchE2E::openingMarksHits()
{
    // An everyday word: the best topic has it many times, on screen around
    // the first (which is the current match, shown as the selection).
    Viewer viewer(wholeFile(archiveFile()));
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
    QTest::qWait(500);
    QCOMPARE(markedPixels(), 0);
    const QString before = onlyWindowTitle();
    search(QStringLiteral("buffers"));
    keys({QStringLiteral("Return")});
    QTRY_COMPARE_WITH_TIMEOUT(viewer.logLines(QStringLiteral("opened")).size(), 1, kDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle() != before, kDeadlineMs);
    QTRY_VERIFY_WITH_TIMEOUT(markedPixels() > 100, kDeadlineMs);
}

void SearchE2E::hostileQueries()
{
    Viewer viewer(wholeFile(archiveFile()));
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
    const QStringList queries = {
            QStringLiteral("NOT AND OR NEAR( zzqq"), QStringLiteral("{title}: * ^ -zzqq"),
            QStringLiteral("\"zzqq unbalanced"), QStringLiteral("'); DROP TABLE topics; --"),
            QString(600, u'q'), QStringLiteral("\u00e9\u0301\u202e zzqq"),
    };
    for (const QString &query : queries) {
        findsNothing(query);
        if (QTest::currentTestFailed())
            return;
        QVERIFY(viewer.running());
        QVERIFY(!viewer.errors().contains(QStringLiteral("QSqlQuery")));
    }
    // Still searching afterwards.
    openFirst(viewer, QStringLiteral("quillibrant"));
}

void SearchE2E::rebuiltFileIsIndexedAgain()
{
    // The same path and namespace: only the first edition's index would not
    // know the second edition's text.
    QTemporaryDir folder;
    const QString help = folder.filePath(QStringLiteral("help.hlp"));
    QVERIFY(QFile::copy(kSample, help));
    {
        Viewer viewer(wholeFile(help));
        QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(QStringLiteral(" - Sample Help")),
                                 kDeadlineMs);
        findsNothing(QStringLiteral("edition"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(viewerWindow().isEmpty(), kDeadlineMs);
    QVERIFY(QFile::remove(help));
    QVERIFY(QFile::copy(kSecond, help));
    Viewer viewer(wholeFile(help));
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(QStringLiteral(" - Sample Help, Second Edition")),
                             kDeadlineMs);
    search(QStringLiteral("edition"));
    keys({QStringLiteral("Return")});
    // Its one page opens with the hit as the current match, which the
    // reader copies from the page with Edit > Copy.
    keys({QStringLiteral("alt+e"), QStringLiteral("c")});
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), QStringLiteral("edition"), kDeadlineMs);
    QCOMPARE(onlyWindowTitle(), QStringLiteral("First Topic - Sample Help, Second Edition"));
}

void SearchE2E::deletedIndexIsRebuilt()
{
    {
        Viewer viewer(wholeFile(archiveFile()));
        QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
        openFirst(viewer, QStringLiteral("quillibrant"));
    }
    QTRY_VERIFY_WITH_TIMEOUT(viewerWindow().isEmpty(), kDeadlineMs);
    const QStringList files = searchIndexFiles();
    QCOMPARE(files.size(), 1);
    QVERIFY(QFile::remove(files.first()));

    Viewer viewer(wholeFile(archiveFile()));
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
    openFirst(viewer, QStringLiteral("quillibrant"));
    QCOMPARE(searchIndexFiles(), files);
}

void SearchE2E::searchBeforeTheIndexIsReady()
{
    // A fresh cache: the index is built when the pane is first shown. The
    // test holds the build back until the search has been entered; Enter
    // must then open the article once the index is ready.
    QVERIFY(searchIndexFiles().isEmpty());
    QLockFile gate(hexlore::test::userDirsRoot() + QStringLiteral("/search-index-gate.lock"));
    gate.setStaleLockTime(0);
    QVERIFY(gate.tryLock(0));
    Viewer viewer(wholeFile(archiveFile()),
                  {QStringLiteral("HEXLORE_SEARCH_INDEX_GATE=") + gate.fileName()});
    QTRY_VERIFY_WITH_TIMEOUT(onlyWindowTitle().endsWith(kArchiveTitle), kDeadlineMs);
    const QString start = onlyWindowTitle();
    const PlantedQuery item = plantedQuery(QStringLiteral("quillibrant"));
    QVERIFY(item.isValid());
    keys({QStringLiteral("ctrl+shift+f")});
    type(item.query);
    keys({QStringLiteral("Return")});
    copySearchField();
    QTRY_COMPARE_WITH_TIMEOUT(clipboardText(), item.query, kDeadlineMs);
    // Enter has been handled with no index there: nothing opened yet.
    QCOMPARE(onlyWindowTitle(), start);
    QVERIFY(searchIndexFiles().isEmpty());
    QVERIFY2(viewer.errors().contains(QStringLiteral("waiting for the index")), qPrintable(viewer.errors()));

    gate.unlock();
    QTRY_COMPARE_WITH_TIMEOUT(onlyWindowTitle(), item.title + kArchiveTitle, kDeadlineMs);
    QCOMPARE(viewer.logLines(QStringLiteral("opened")).size(), 1);
    QCOMPARE(searchIndexFiles().size(), 1);
}

int main(int argc, char **argv)
{
    hexlore::test::isolateUserDirs();
    QCoreApplication app(argc, argv);
    SearchE2E tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_SearchE2E.moc"
