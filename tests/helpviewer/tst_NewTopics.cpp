// What's new: the topics seen per newsletter (SeenTopics) through the real
// settings file, and the new topics of a next issue marked in the window's
// Contents pane until they are opened, against fixtures/whatsnew.
#include "document/HelpDocument.h"
#include "handover/HelpRequest.h"
#include "page/HelpBrowser.h"
#include "panes/NewTopicMarks.h"
#include "panes/NewTopics.h"
#include "settings/SettingsStore.h"
#include "store/SeenTopics.h"
#include "store/ViewerKeys.h"
#include "window/ViewerWindow.h"

#include "TestEnvironment.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <memory>

namespace {

const QString kFirst = QStringLiteral(FIRST_HELP_FILE);
const QString kSecond = QStringLiteral(SECOND_HELP_FILE); // the next issue
const QString kNs = QStringLiteral("hexlore.test.news");
const QString kOtherNs = QStringLiteral("hexlore.test.other");
const QString kSection = QStringLiteral("SeenTopics");

QString app()
{
    return QString(hexlore::viewerkeys::kApp);
}

// Where the README says the viewer keeps what it remembers.
QString viewerSettingsFile()
{
    return qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Brindlecote/hexlore-help.conf");
}

// A fresh reading of the settings file, as the next start of the viewer.
QStringList newAfterRestart(const QString &ns, const QStringList &topics)
{
    hexlore::SettingsStore store;
    SeenTopics seen(store);
    return seen.newTopics(ns, topics);
}

QStringList titles(const QList<KeywordTopic> &topics)
{
    QStringList result;
    for (const KeywordTopic &topic : topics)
        result.append(topic.title);
    return result;
}

} // namespace

class NewTopicsTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void seenTopicsAcrossIssues();
    void unreadableValueCountsAsNone_data();
    void unreadableValueCountsAsNone();

    void nextIssueIsMarkedUntilOpened();

private:
    void openWindow(const QString &file, qint32 context);
    // Each entry of the Contents pane: "title" or "title (new)", as a
    // screen reader reads it.
    QStringList contentsAsRead() const;

    QTemporaryDir m_files;
    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<ViewerWindow> m_window;
};

void NewTopicsTest::init()
{
    QFile::remove(viewerSettingsFile());
}

void NewTopicsTest::cleanup()
{
    m_window.reset();
    m_document.reset();
}

void NewTopicsTest::seenTopicsAcrossIssues()
{
    const QStringList first{QStringLiteral("/news/intro.html"), QStringLiteral("/news/code.html")};
    const QStringList second = first + QStringList{QStringLiteral("/news/code.html#third"),
                                                   QStringLiteral("/news/lock free.html")};
    hexlore::SettingsStore store;
    SeenTopics seen(store);
    // A first start: nothing is new, and the issue is kept as seen, on the
    // disk once the viewer closes.
    QCOMPARE(seen.newTopics(kNs, first), QStringList());
    QCOMPARE(seen.newTopics(kNs, first), QStringList());
    QCOMPARE(seen.newTopics(kNs, second), second.mid(2));
    QVERIFY(store.get(app(), kSection, kNs).isEmpty());
    seen.saveFirstIssues();
    QVERIFY(!store.get(app(), kSection, kNs).isEmpty());
    QCOMPARE(newAfterRestart(kNs, first), QStringList());

    // The next issue: what it added, in its order, also after a restart.
    QCOMPARE(seen.newTopics(kNs, second), second.mid(2));
    QCOMPARE(newAfterRestart(kNs, second), second.mid(2));

    // Opened: seen from then on; opening it again stores nothing.
    QVERIFY(seen.markSeen(kNs, {second.at(3)}));
    QVERIFY(!seen.markSeen(kNs, {second.at(3)}));
    QCOMPARE(seen.newTopics(kNs, second), second.mid(2, 1));
    QCOMPARE(newAfterRestart(kNs, second), second.mid(2, 1));

    // An issue later still: the one not opened yet is still new, with the
    // new ones of that issue; one that went is no longer listed.
    const QStringList third = QStringList{first.at(0), second.at(2), QStringLiteral("/news/z.html")};
    QCOMPARE(seen.newTopics(kNs, third), third.mid(1));

    // Another newsletter is a first start of its own.
    QCOMPARE(seen.newTopics(kOtherNs, second), QStringList());
    QCOMPARE(newAfterRestart(kNs, third), third.mid(1));

    // An archive's worth of topics stays a small value in the settings file,
    // which every start reads.
    QStringList archive;
    for (int issue = 0; issue < 250; ++issue)
        for (int article = 0; article < 9; ++article)
            archive.append(QStringLiteral("/hexlore/v%1n%2/article-%3.html")
                                   .arg(issue / 12 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(issue % 12 + 1, 2, 10, QLatin1Char('0'))
                                   .arg(article));
    QCOMPARE(seen.newTopics(QStringLiteral("hexlore.test.archive"), archive), QStringList());
    seen.saveFirstIssues();
    const QString kept = store.get(app(), kSection, QStringLiteral("hexlore.test.archive"));
    QVERIFY2(kept.size() < 20000, qPrintable(QString::number(kept.size())));
    QCOMPARE(newAfterRestart(QStringLiteral("hexlore.test.archive"), archive + first), first);
}

void NewTopicsTest::unreadableValueCountsAsNone_data()
{
    QTest::addColumn<QString>("value");
    const auto packed = [](const QByteArray &bytes) {
        return QStringLiteral("1:") + QString::fromLatin1(bytes.toBase64());
    };
    QTest::newRow("empty") << QString();
    QTest::newRow("another format") << QStringLiteral("/news/intro.html /news/code.html");
    QTest::newRow("not base64") << QStringLiteral("1:**not base64**");
    QTest::newRow("cut short") << packed(QByteArray::fromHex("000000"));
    QTest::newRow("claims four gigabytes") << packed(QByteArray::fromHex("ffffffff789c030000000001"));
    QTest::newRow("damaged stream") << packed(QByteArray::fromHex("00000010deadbeefdeadbeef"));
}

void NewTopicsTest::unreadableValueCountsAsNone()
{
    QFETCH(QString, value);
    const QStringList topics{QStringLiteral("/news/intro.html"), QStringLiteral("/news/code.html")};
    {
        hexlore::SettingsStore store;
        QVERIFY(store.save(app(), kSection, kNs, value));
    }
    // As on a first start: nothing new, and a good value from then on.
    {
        hexlore::SettingsStore store;
        SeenTopics seen(store);
        QCOMPARE(seen.newTopics(kNs, topics), QStringList());
        seen.saveFirstIssues();
    }
    hexlore::SettingsStore store;
    QVERIFY(SeenTopics::decode(store.get(app(), kSection, kNs)).has_value());
    QCOMPARE(newAfterRestart(kNs, topics + QStringList{QStringLiteral("/news/x.html")}),
             QStringList{QStringLiteral("/news/x.html")});
}

void NewTopicsTest::openWindow(const QString &file, qint32 context)
{
    if (!m_window) {
        m_document = std::make_unique<HelpDocument>(
                QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
                + QStringLiteral("/collection.qhc"));
        m_window = std::make_unique<ViewerWindow>(m_document.get());
        m_window->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    }
    m_window->showRequest(HelpRequest{file, context});
    QTRY_VERIFY(m_window->newTopics()->isReady());
}

QStringList NewTopicsTest::contentsAsRead() const
{
    QStringList entries;
    QTreeView *tree = m_window->contentsTree();
    QAccessibleInterface *view = QAccessible::queryAccessibleInterface(tree);
    if (!view)
        return {QStringLiteral("no accessible view")};
    for (int i = 0; i < view->childCount(); ++i) {
        QAccessibleInterface *child = view->child(i);
        if (child && child->role() == QAccessible::TreeItem)
            entries.append(child->text(QAccessible::Name));
    }
    return entries;
}

void NewTopicsTest::nextIssueIsMarkedUntilOpened()
{
    const QString issue = m_files.filePath(QStringLiteral("issue.hlp"));
    QVERIFY(QFile::copy(kFirst, issue));
    openWindow(issue, 1);
    m_window->contentsTree()->expandAll();
    // A first start: nothing new.
    QCOMPARE(m_window->newTopics()->topics().size(), 0);
    QCOMPARE(contentsAsRead(), (QStringList{"Front Page", "Code Blocks", "The Second Block"}));

    // The next issue replaces the file; the next request opens it.
    QVERIFY(QFile::remove(issue));
    QVERIFY(QFile::copy(kSecond, issue));
    QFile replaced(issue);
    QVERIFY(replaced.open(QIODevice::ReadWrite));
    QVERIFY(replaced.setFileTime(QDateTime::currentDateTime().addSecs(60),
                                 QFileDevice::FileModificationTime));
    replaced.close();
    openWindow(issue, 1);
    m_window->contentsTree()->expandAll();
    QCOMPARE(titles(m_window->newTopics()->topics()),
             (QStringList{"The Third Block", "Lock-Free Queues", "Letters to the Editor"}));
    QCOMPARE(contentsAsRead(),
             (QStringList{"Front Page", "Code Blocks", "The Second Block", "The Third Block (new)",
                          "Lock-Free Queues (new)", "Letters to the Editor (new)"}));

    // Opening a topic clears its mark; its page alone does not clear a new
    // place further down it.
    openWindow(issue, 3);
    QCOMPARE(m_window->browser()->documentTitle(), QStringLiteral("Lock-Free Queues"));
    m_window->openUrl(m_document->topicUrl(2));
    QCOMPARE(titles(m_window->newTopics()->topics()),
             (QStringList{"The Third Block", "Letters to the Editor"}));
    QCOMPARE(contentsAsRead(),
             (QStringList{"Front Page", "Code Blocks", "The Second Block", "The Third Block (new)",
                          "Lock-Free Queues", "Letters to the Editor (new)"}));
    const QModelIndex third = m_window->contentsTree()->model()->index(1, 0,
            m_window->contentsTree()->model()->index(0, 0, m_window->contentsTree()->model()->index(0, 0)));
    QVERIFY(third.data(NewTopicMarks::NewRole).toBool());
    m_window->contentsTree()->setCurrentIndex(third);
    Q_EMIT m_window->contentsTree()->activated(third);
    QTRY_COMPARE(titles(m_window->newTopics()->topics()), QStringList{"Letters to the Editor"});
    QVERIFY(!third.data(NewTopicMarks::NewRole).toBool());

    // A restart: the one not opened is still new.
    m_window.reset();
    m_document.reset();
    openWindow(issue, 1);
    QCOMPARE(titles(m_window->newTopics()->topics()), QStringList{"Letters to the Editor"});
}

HEXLORE_TEST_MAIN(NewTopicsTest)

#include "tst_NewTopics.moc"
