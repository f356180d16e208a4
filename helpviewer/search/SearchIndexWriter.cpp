#include "search/SearchIndexWriter.h"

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

bool isPage(const QString &name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    return suffix == u"html" || suffix == u"htm" || suffix == u"xhtml";
}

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

SearchIndexWriter::SearchIndexWriter(const QString &helpFile, const QString &ns,
                                     const QString &indexFile, const QString &stamp)
    : m_helpFile(helpFile)
    , m_namespace(ns)
    , m_indexFile(indexFile)
    , m_stamp(stamp)
{
}

void SearchIndexWriter::run()
{
    if (!passGate(m_cancelled))
        return;
    const QString part = m_indexFile + QStringLiteral(".part");
    const QString prefix = QStringLiteral("hexlore-search-build-%1-").arg(quintptr(this), 0, 16);
    const QString source = prefix + QStringLiteral("source");
    const QString target = prefix + QStringLiteral("target");
    bool ok;
    {
        QSqlDatabase in = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), source);
        in.setDatabaseName(m_helpFile);
        in.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        QFile::remove(part);
        QSqlDatabase out = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), target);
        out.setDatabaseName(part);
        ok = in.open() && out.open() && build(source, target);
        in.close();
        out.close();
    }
    QSqlDatabase::removeDatabase(source);
    QSqlDatabase::removeDatabase(target);
    if (ok && !m_cancelled) {
        QFile::remove(m_indexFile);
        ok = QFile::rename(part, m_indexFile);
    }
    QFile::remove(part);
    if (!m_cancelled)
        Q_EMIT finished(ok);
}

bool SearchIndexWriter::build(const QString &source, const QString &target)
{
    QSqlDatabase in = QSqlDatabase::database(source, false);
    QSqlDatabase out = QSqlDatabase::database(target, false);
    QSqlQuery write(out);
    // A file that is renamed into place only when complete needs no journal.
    // topics holds the text as shown in snippets and the number of words of
    // each body; words every distinct word of the bodies with the places
    // where it stands (see SearchPostings).
    if (!execAll(write, {QStringLiteral("PRAGMA journal_mode=OFF"),
                         QStringLiteral("PRAGMA synchronous=OFF"),
                         QStringLiteral("PRAGMA cache_size=-512"),
                         QStringLiteral("CREATE TABLE meta(key TEXT PRIMARY KEY, value TEXT)"),
                         QStringLiteral("CREATE TABLE topics(id INTEGER PRIMARY KEY, url TEXT, "
                                        "title TEXT, body TEXT, words INTEGER)"),
                         QStringLiteral("CREATE TABLE words(id INTEGER PRIMARY KEY, word TEXT, "
                                        "pages BLOB)"),
                         QStringLiteral("BEGIN")}))
        return false;

    QSqlQuery read(in);
    read.setForwardOnly(true);
    // Each page is read once, in order: a cache would only cost memory.
    read.exec(QStringLiteral("PRAGMA cache_size=-128"));
    // The pages of this namespace, with the folder their URLs name.
    int total = 0;
    if (read.exec(QStringLiteral("SELECT count(*) FROM FileNameTable")) && read.next())
        total = read.value(0).toInt();
    read.prepare(QStringLiteral(
            "SELECT f.Name, fo.Name, d.Data FROM FileNameTable f "
            "JOIN FolderTable fo ON fo.Id = f.FolderId "
            "JOIN NamespaceTable n ON n.Id = fo.NamespaceId "
            "JOIN FileDataTable d ON d.Id = f.FileId "
            "WHERE n.Name = ? ORDER BY f.FileId"));
    read.addBindValue(m_namespace);
    if (!read.exec())
        return false;

    QSqlQuery topic(out);
    topic.prepare(QStringLiteral(
            "INSERT INTO topics(id, url, title, body, words) VALUES(?, ?, ?, ?, ?)"));
    // Every word's list of places, built in memory as compact as the file
    // keeps it: a few bytes a word of text.
    QHash<QString, int> wordIds;
    QList<QByteArray> lists;
    QList<qint64> lastPage;
    qint64 id = 0;
    int done = 0;
    while (read.next()) {
        if (m_cancelled)
            return false;
        if (++done % 64 == 0)
            Q_EMIT progressChanged(done, total);
        const QString name = read.value(0).toString();
        if (!isPage(name))
            continue;
        QUrl url;
        url.setScheme(QStringLiteral("qthelp"));
        url.setHost(m_namespace);
        url.setPath(u'/' + read.value(1).toString() + u'/' + name);
        SearchText text = SearchText::fromHtml(qUncompress(read.value(2).toByteArray()));
        if (text.title.isEmpty())
            text.title = QFileInfo(name).completeBaseName();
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
        topic.addBindValue(text.body);
        topic.addBindValue(int(words.size()));
        if (!topic.exec())
            return false;
    }
    if (read.lastError().isValid())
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
