#include "search/SearchIndexWriter.h"

#include "document/HelpFile.h"
#include "document/HelpFilePages.h"

#include "search/SearchPostings.h"
#include "search/SearchQuery.h"
#include "search/SearchText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLockFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUrl>

namespace {

bool execAll(QSqlQuery &query, const QStringList &statements)
{
    for (const QString &statement : statements) {
        if (!query.exec(statement))
            return false;
    }
    return true;
}

// For the tests: with HEXLORE_SEARCH_INDEX_GATE naming a lock file, a build
// starts only once no other process holds that lock, so that a search can be
// typed while the index is certainly not ready. False when cancelled first.
bool passGate(const std::atomic_bool &cancelled)
{
    const QString gate = qEnvironmentVariable("HEXLORE_SEARCH_INDEX_GATE");
    if (gate.isEmpty())
        return true;
    QLockFile lock(gate);
    lock.setStaleLockTime(0); // only a holder that is gone lets go early
    while (!cancelled) {
        if (lock.tryLock(100) || lock.error() != QLockFile::LockFailedError)
            return true; // a gate that cannot be taken holds nothing back
    }
    return false;
}

} // namespace

SearchIndexWriter::SearchIndexWriter(const QString &helpFile, const QString &indexFile,
                                     const QString &stamp)
    : m_helpFile(helpFile)
    , m_indexFile(indexFile)
    , m_stamp(stamp)
{
}

void SearchIndexWriter::run()
{
    if (!passGate(m_cancelled))
        return;
    const QString part = m_indexFile + QStringLiteral(".part");
    const QString target = QStringLiteral("hexlore-search-build-%1").arg(quintptr(this), 0, 16);
    bool ok = false;
    // The help file through the document's reader, opened on this thread.
    const std::unique_ptr<HelpFile> in = HelpFile::open(m_helpFile);
    if (in) {
        QFile::remove(part);
        QSqlDatabase out = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), target);
        out.setDatabaseName(part);
        ok = out.open() && build(*in, target);
        out.close();
    }
    QSqlDatabase::removeDatabase(target);
    if (ok && !m_cancelled) {
        QFile::remove(m_indexFile);
        ok = QFile::rename(part, m_indexFile);
    }
    QFile::remove(part);
    if (!m_cancelled)
        Q_EMIT finished(ok);
}

bool SearchIndexWriter::build(const HelpFile &in, const QString &target)
{
    QSqlDatabase out = QSqlDatabase::database(target, false);
    QSqlQuery write(out);
    // A file that is renamed into place only when complete needs no journal.
    // topics holds each page's address, title and number of words, bodies
    // its text as shown in snippets, words every distinct word of the bodies
    // with the places where it stands (see SearchPostings).
    if (!execAll(write, {QStringLiteral("PRAGMA journal_mode=OFF"),
                         QStringLiteral("PRAGMA synchronous=OFF"),
                         QStringLiteral("PRAGMA cache_size=-512"),
                         QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)"),
                         // The bodies apart: the topics are read at every
                         // start, a body only for a result's snippet.
                         QStringLiteral("CREATE TABLE topics(id INTEGER PRIMARY KEY, url TEXT, "
                                        "title TEXT, words INTEGER)"),
                         QStringLiteral("CREATE TABLE bodies(id INTEGER PRIMARY KEY, body TEXT)"),
                         QStringLiteral("CREATE TABLE words(id INTEGER PRIMARY KEY, word TEXT, "
                                        "pages BLOB)"),
                         QStringLiteral("BEGIN")}))
        return false;

    const QList<QUrl> pages = HelpFilePages::list(in);
    const int total = int(pages.size());
    QSqlQuery topic(out);
    topic.prepare(QStringLiteral(
            "INSERT INTO topics(id, url, title, words) VALUES(?, ?, ?, ?)"));
    QSqlQuery body(out);
    body.prepare(QStringLiteral("INSERT INTO bodies(id, body) VALUES(?, ?)"));
    // Every word's list of places, built in memory as compact as the file
    // keeps it: a few bytes a word of text.
    QHash<QString, int> wordIds;
    QList<QByteArray> lists;
    QList<qint64> lastPage;
    qint64 id = 0;
    int done = 0;
    const bool read = HelpFilePages::forEach(in, pages, [&](const QUrl &url, const QByteArray &html) {
        if (m_cancelled)
            return false;
        if (++done % 64 == 0)
            Q_EMIT progressChanged(done, total);
        SearchText text = SearchText::fromHtml(html);
        if (text.title.isEmpty())
            text.title = QFileInfo(url.path()).completeBaseName();
        ++id;
        const QString folded = SearchPostings::fold(text.body);
        const QList<QStringView> words = SearchPostings::words(folded);
        // This page's places of each of its words, in order.
        QHash<int, QList<int>> places;
        for (int place = 0; place < words.size(); ++place) {
            const QString word = words[place].toString();
            auto it = wordIds.find(word);
            if (it == wordIds.end()) {
                it = wordIds.insert(word, int(lists.size()));
                lists.append(QByteArray());
                lastPage.append(0);
            }
            places[it.value()].append(place);
        }
        for (auto it = places.cbegin(); it != places.cend(); ++it) {
            SearchPostings::append(lists[it.key()], id - lastPage[it.key()], it.value());
            lastPage[it.key()] = id;
        }
        topic.addBindValue(id);
        topic.addBindValue(url.toString());
        topic.addBindValue(text.title);
        topic.addBindValue(int(words.size()));
        body.addBindValue(id);
        body.addBindValue(text.body);
        return topic.exec() && body.exec();
    });
    if (!read)
        return false;
    QSqlQuery word(out);
    word.prepare(QStringLiteral("INSERT INTO words(id, word, pages) VALUES(?, ?, ?)"));
    for (auto it = wordIds.cbegin(); it != wordIds.cend(); ++it) {
        if (m_cancelled)
            return false;
        word.addBindValue(it.value());
        word.addBindValue(it.key());
        word.addBindValue(lists[it.value()]);
        if (!word.exec())
            return false;
    }
    QSqlQuery stamp(out);
    stamp.prepare(QStringLiteral("INSERT INTO meta(key, value) VALUES('stamp', ?)"));
    stamp.addBindValue(m_stamp);
    const bool ok = stamp.exec() && write.exec(QStringLiteral("COMMIT"));
    Q_EMIT progressChanged(total, total);
    return ok;
}
