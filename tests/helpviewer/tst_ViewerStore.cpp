// The viewer's store: a topic's address comes back as the same page through
// the settings file, for bookmarks and for the last topic read alike,
// whatever the page is called.
#include "settings/SettingsStore.h"
#include "store/BookmarkManager.h"
#include "store/ViewerKeys.h"
#include "store/ViewerStore.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QTest>

namespace {

// The same text is the address's host and the key the last topic is saved under. It is all lower
// case because QUrl folds hosts to lower case, and a capital here would make the two differ.
const QString kNs = QStringLiteral("com.brindlecote.hexlore.test");

// Builds an address from plain, undecoded names. setPath() takes its text literally by default, so
// "%41%42 codes.html" keeps its percent signs and is held as "%2541%2542 codes.html".
// setFragment() parses tolerantly: the lone sign in "50%-off" becomes "%25", but an anchor with
// "%41" in it would be read as "A".
QUrl topic(const QString &page, const QString &anchor)
{
    QUrl url;
    url.setScheme(QStringLiteral("qthelp"));
    url.setHost(kNs);
    url.setPath(QStringLiteral("/hexlore/") + page);
    // An empty but non-null string would still set a fragment and leave a bare "#", which QUrl
    // does not count as equal to no fragment.
    if (!anchor.isEmpty())
        url.setFragment(anchor);
    return url;
}

} // namespace

class ViewerStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void addressesComeBackUnchanged_data();
    void addressesComeBackUnchanged();
    void lastTopicKeptDecodedByOlderVersionsIsRead_data();
    void lastTopicKeptDecodedByOlderVersionsIsRead();
};

// Runs before each data row as well, so no row can pass on what an earlier one saved.
void ViewerStoreTest::init()
{
    hexlore::SettingsStore store;
    QFile::remove(store.fileName(QString(hexlore::viewerkeys::kApp)));
}

void ViewerStoreTest::addressesComeBackUnchanged_data()
{
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("anchor");

    QTest::newRow("plain") << "issue.html" << "";
    QTest::newRow("percent sign") << "100% sure.html" << "";
    // Decoded once too often, this name would turn into "AB codes.html".
    QTest::newRow("percent sign before hex digits") << "%41%42 codes.html" << "";
    QTest::newRow("percent sign in the anchor") << "rates.html" << "50%-off";
    QTest::newRow("hash sign in the name") << "C# notes.html" << "";
    QTest::newRow("hash sign in name and anchor") << "F#.html" << "part #2";
    QTest::newRow("blanks") << "a page  with blanks .html" << "the end";
    QTest::newRow("accented letters") << "\u00e9t\u00e9 \u00e0 Z\u00fcrich.html" << "r\u00e9sum\u00e9";
    QTest::newRow("other scripts") << "\u65e5\u672c\u8a9e \u0420\u0443\u0441.html" << "\u0441\u043f\u0438\u0441\u043e\u043a";
    QTest::newRow("signs with meaning in addresses") << "a+b&c=d?e;f.html" << "x?y";
}

void ViewerStoreTest::addressesComeBackUnchanged()
{
    QFETCH(QString, page);
    QFETCH(QString, anchor);
    const QUrl url = topic(page, anchor);
    QVERIFY(url.isValid());
    {
        // This block ends the first pair of objects before a second pair reads.
        hexlore::SettingsStore settings;
        ViewerStore store(settings);
        store.saveLastTopic(kNs, url);
        store.bookmarks().add({QStringLiteral("mark"), kNs, BookmarkManager::pathOf(url),
                               QStringLiteral("hxlr32.bch")});
    }

    // A new start reads them from the file.
    hexlore::SettingsStore settings;
    ViewerStore store(settings);
    const QUrl last = store.lastTopic(kNs);
    QCOMPARE(last, url);
    // Comparing with the row's own text as well catches a fault that changed both addresses alike.
    QCOMPARE(last.path(QUrl::FullyDecoded), QStringLiteral("/hexlore/") + page);
    QCOMPARE(last.fragment(QUrl::FullyDecoded), anchor);

    QCOMPARE(store.bookmarks().bookmarks().size(), 1);
    const QUrl marked = BookmarkManager::urlOf(store.bookmarks().bookmarks().at(0));
    QCOMPARE(marked, url);
    QCOMPARE(marked.path(QUrl::FullyDecoded), QStringLiteral("/hexlore/") + page);
    QCOMPARE(marked.fragment(QUrl::FullyDecoded), anchor);
}

void ViewerStoreTest::lastTopicKeptDecodedByOlderVersionsIsRead_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("page");

    // Earlier versions kept the path as QUrl shows it, which leaves "%"
    // escaped and letters and blanks as they are.
    QTest::newRow("blanks") << "/hexlore/my page.html" << "my page.html";
    QTest::newRow("accents") << "/hexlore/\u00e9t\u00e9.html" << "\u00e9t\u00e9.html";
    // Here "%25" must be decoded exactly once, while the blank beside it is taken as it stands.
    QTest::newRow("percent sign") << "/hexlore/100%25 sure.html" << "100% sure.html";
}

void ViewerStoreTest::lastTopicKeptDecodedByOlderVersionsIsRead()
{
    QFETCH(QString, stored);
    QFETCH(QString, page);
    {
        hexlore::SettingsStore settings;
        // Written straight through the settings, past saveLastTopic(), so that the old form
        // reaches the file as it is.
        QVERIFY(settings.save(QString(hexlore::viewerkeys::kApp),
                              QString(hexlore::viewerkeys::kSectionLastTopics), kNs, stored));
    }
    hexlore::SettingsStore settings;
    QCOMPARE(ViewerStore(settings).lastTopic(kNs).path(QUrl::FullyDecoded),
             QStringLiteral("/hexlore/") + page);
}

HEXLORE_TEST_GUILESS_MAIN(ViewerStoreTest)
#include "tst_ViewerStore.moc"
