/*
 * Keeps a stored SQLite index in step with the open help file: update() compares stamps, then
 * either loads the file through openStored() or starts a SearchIndexWriter on a thread, whose
 * finished signal leads through onBuilt() to the same openStored(). Loading fills m_topics and
 * m_ranking, which search() uses together with word lists and bodies read over the connection.
 * m_ready guards that shared state: closeStored() drops it along with the connection, and queries
 * return nothing until an index is loaded again.
 */
#include "search/SearchIndex.h"

#include "document/HelpDocument.h"
#include "search/SearchPostings.h"
#include "search/SearchSnippet.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <algorithm>

SearchIndex::SearchIndex(HelpDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_connection(QStringLiteral("hexlore-search-%1").arg(quintptr(this), 0, 16))
{
}

// The thread must have ended before its QThread goes, as destroying a running one aborts the
// program. Qt keeps the connection in its own registry, so it has to be removed here.
SearchIndex::~SearchIndex()
{
    stopBuilding();
    closeStored();
}

QString SearchIndex::indexFileFor(const QString &collectionFile, const QString &ns)
{
    // Named after the namespace, so a new build of the same newsletter
    // replaces its index instead of adding one; hashed, since a namespace
    // may hold anything.
    const QByteArray hash = QCryptographicHash::hash(ns.toUtf8(), QCryptographicHash::Sha1);
    return QFileInfo(collectionFile).absolutePath() + QStringLiteral("/search/")
            + QString::fromLatin1(hash.toHex().left(24)) + QStringLiteral(".fts");
}

QString SearchIndex::currentStamp() const
{
    const QFileInfo info(m_document->fileName());
    return QStringLiteral("%1\n%2\n%3\n%4\n%5")
            .arg(SearchIndexWriter::kSchemaVersion)
            .arg(m_document->namespaceName(), info.absoluteFilePath())
            .arg(info.size())
            .arg(info.lastModified().toMSecsSinceEpoch());
}

void SearchIndex::update()
{
    if (!m_document->isOpen()) {
        stopBuilding();
        closeStored();
        // Forgetting the stamp makes a file that is closed and opened again count as new;
        // otherwise the comparison below would return with nothing loaded.
        m_stamp.clear();
        return;
    }
    const QString stamp = currentStamp();
    // Equal stamps also cover a build still running and one that failed: neither is started again
    // until the stamp changes.
    if (stamp == m_stamp)
        return;
    stopBuilding();
    closeStored();
    m_failed = false;
    // Set before openStored(), which compares the stored stamp with it, and before
    // startBuilding(), which hands it to the writer.
    m_stamp = stamp;
    m_fileName = indexFileFor(m_document->collectionFile(), m_document->namespaceName());
    if (openStored()) {
        m_ready = true;
        Q_EMIT ready();
        return;
    }
    startBuilding();
}

// Expects closeStored() to have run: the numbering check counts from an empty m_topics. The inner
// block ends the life of db and query before closeStored() removes the connection, which Qt wants
// to have no users left.
bool SearchIndex::openStored()
{
    if (!QFileInfo::exists(m_fileName))
        return false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connection);
        db.setDatabaseName(m_fileName);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        bool ok = db.open();
        QSqlQuery query(db);
        query.setForwardOnly(true);
        // The system's file cache holds the index anyway; SQLite's own
        // cache would only add to the viewer's memory for a big file.
        ok = ok && query.exec(QStringLiteral("PRAGMA cache_size=-1024"));
        ok = ok && query.exec(QStringLiteral("SELECT value FROM meta WHERE key = 'stamp'"))
                && query.next() && query.value(0).toString() == m_stamp;
        // What ranking needs at hand: each topic's title in words and its
        // body's length, and the list of words; the places stay in the file.
        QList<SearchRanking::Topic> ranked;
        QStringList titleWords;
        QHash<QString, int> titleWordIds;
        ok = ok && query.exec(QStringLiteral("SELECT id, url, title, words FROM topics ORDER BY id"));
        while (ok && query.next()) {
            Topic topic;
            topic.url = query.value(1).toString();
            topic.title = query.value(2).toString();
            // Numbered from 1 without gaps, as the places lists count them.
            ok = query.value(0).toLongLong() == m_topics.size() + 1;
            SearchRanking::Topic rank;
            rank.bodyWords = query.value(3).toInt();
            const QString folded = SearchPostings::fold(topic.title);
            for (const QStringView word : SearchPostings::words(folded)) {
                const QString text = word.toString();
                // Title words are kept once and referred to by number: "volume 7 volume" as the
                // first title becomes 0, 1, 0, with two entries in titleWords.
                auto it = titleWordIds.find(text);
                if (it == titleWordIds.end()) {
                    it = titleWordIds.insert(text, int(titleWords.size()));
                    titleWords.append(text);
                }
                rank.titleWords.append(it.value());
            }
            m_topics.append(topic);
            ranked.append(rank);
        }
        QStringList words;
        ok = ok && query.exec(QStringLiteral("SELECT id, word FROM words ORDER BY id"));
        while (ok && query.next()) {
            ok = query.value(0).toLongLong() == words.size();
            words.append(query.value(1).toString());
        }
        m_ranking.setTopics(std::move(ranked), std::move(titleWords));
        m_ranking.setWords(std::move(words));
        // next() returns false at the end and on a read error alike; lastError() tells the two
        // apart, so a list cut short is not accepted.
        ok = ok && !query.lastError().isValid();
        if (ok)
            return true;
    }
    // Another build's index, or a damaged one: either way it goes.
    closeStored();
    QFile::remove(m_fileName);
    return false;
}

void SearchIndex::closeStored()
{
    m_ready = false;
    m_topics.clear();
    m_ranking = SearchRanking();
    if (QSqlDatabase::contains(m_connection)) {
        // The handle from database() is a temporary that is gone by the next line, and false keeps
        // the call from opening the connection anew.
        QSqlDatabase::database(m_connection, false).close();
        QSqlDatabase::removeDatabase(m_connection);
    }
}

void SearchIndex::startBuilding()
{
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    m_filesDone = 0;
    m_filesTotal = 0;
    m_thread = new QThread(this);
    m_thread->setObjectName(QStringLiteral("search index"));
    m_writer = new SearchIndexWriter(m_document->fileName(), m_fileName, m_stamp);
    m_writer->moveToThread(m_thread);
    connect(m_thread, &QThread::started, m_writer, &SearchIndexWriter::run);
    connect(m_thread, &QThread::finished, m_writer, &QObject::deleteLater);
    connect(m_writer, &SearchIndexWriter::progressChanged, this, &SearchIndex::onProgress);
    connect(m_writer, &SearchIndexWriter::finished, this, &SearchIndex::onBuilt);
    m_thread->start(QThread::LowPriority);
    Q_EMIT progressChanged(0, 0);
}

void SearchIndex::stopBuilding()
{
    if (!m_thread)
        return;
    // run() occupies the thread's event loop, so quit() takes effect only after it returns; the
    // flag set first lets it return early.
    m_writer->cancel();
    m_thread->quit();
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
    m_writer = nullptr;
}

void SearchIndex::onProgress(int done, int total)
{
    m_filesDone = done;
    m_filesTotal = total;
    Q_EMIT progressChanged(done, total);
}

// Arrives as a queued signal on this object's thread, which is why it may wait for the writer's.
// The thread is ended first so that isBuilding() is false when ready() goes out. That signal is
// sent on failure too, so listeners have to look at isReady() or hasFailed().
void SearchIndex::onBuilt(bool ok)
{
    stopBuilding();
    if (ok && openStored()) {
        m_ready = true;
        Q_EMIT ready();
        return;
    }
    // The cache folder cannot be written: searching stays unavailable, and
    // the reader is told so by the pane.
    m_failed = true;
    Q_EMIT ready();
}

// m_stamp and m_fileName stay as they are, so the new build is for the same help file and update()
// sees no change meanwhile.
void SearchIndex::rebuildDamaged()
{
    closeStored();
    QFile::remove(m_fileName);
    startBuilding();
}

QList<SearchIndex::Result> SearchIndex::search(const SearchQuery &query, int limit, int *total,
                                               int snippets)
{
    if (total)
        *total = 0;
    if (!m_ready || query.isEmpty())
        return {};
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    QSqlQuery list(db);
    list.setForwardOnly(true);
    list.prepare(QStringLiteral("SELECT pages FROM words WHERE id = ?"));
    const auto readList = [&list](int word) {
        list.addBindValue(word);
        QByteArray pages;
        if (list.exec() && list.next())
            pages = list.value(0).toByteArray();
        list.finish();
        return pages;
    };
    bool failed = false;
    const QList<SearchRanking::Hit> hits = m_ranking.rank(query, readList, &failed);
    if (failed) {
        rebuildDamaged();
        return {};
    }
    if (total)
        *total = int(hits.size());

    QList<Result> results;
    QSqlQuery body(db);
    body.setForwardOnly(true);
    body.prepare(QStringLiteral("SELECT body FROM bodies WHERE id = ?"));
    for (const SearchRanking::Hit &hit : hits) {
        if (results.size() >= limit)
            break;
        const int topic = int(hit.topic);
        Result result;
        result.url = QUrl(m_topics[topic].url);
        result.title = m_topics[topic].title;
        result.topic = topic;
        result.bodyWord = hit.bodyWord;
        if (snippets < 0 || results.size() < snippets)
            result.snippetHtml = makeSnippet(body, topic, hit.bodyWord, query);
        result.titleHits = hit.titleHits;
        result.score = hit.score;
        result.tier = SearchRanking::tier(hit);
        results.append(result);
    }
    return results;
}

// After a rebuild the same topic number may stand for another page, so the address is compared
// too.
QString SearchIndex::snippet(const Result &result, const SearchQuery &query)
{
    if (!m_ready || result.topic < 0 || result.topic >= m_topics.size()
        || QUrl(m_topics[result.topic].url) != result.url)
        return {};
    QSqlQuery body(QSqlDatabase::database(m_connection, false));
    body.setForwardOnly(true);
    body.prepare(QStringLiteral("SELECT body FROM bodies WHERE id = ?"));
    return makeSnippet(body, result.topic, result.bodyWord, query);
}

QString SearchIndex::makeSnippet(QSqlQuery &body, int topic, qsizetype bodyWord,
                                 const SearchQuery &query) const
{
    body.addBindValue(topic + 1);
    QString text = body.exec() && body.next() ? body.value(0).toString() : QString();
    body.finish();
    // bodyWord was counted in folded text but is looked up in the body as stored, so the two must
    // have the same blanks. -1 stands for no place in the body.
    qsizetype around = bodyWord < 0 ? -1 : SearchPostings::offsetOfWord(text, bodyWord);
    // Pages usually start with their title as a heading; the list shows
    // the title already.
    if (text.startsWith(m_topics[topic].title)) {
        const qsizetype size = text.size();
        text = text.mid(m_topics[topic].title.size()).trimmed();
        // Moves the offset by what was cut: with title "Intro" and body "Intro The hit", the text
        // shrinks from 13 to 7 characters and a hit at 10 moves to 4. A hit inside the title would
        // fall below 0 and becomes -1.
        around = std::max<qsizetype>(-1, around - (size - text.size()));
    }
    return SearchSnippet::make(text, query, 180, around);
}
