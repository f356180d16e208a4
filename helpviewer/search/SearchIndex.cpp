#include "search/SearchIndex.h"

#include "document/HelpDocument.h"
#include "search/SearchProximity.h"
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

namespace {

// The order of results (see SearchIndex.h): the title holding the words
// together, then the body holding them together, then the rest.
int tier(SearchProximity::Closeness title, SearchProximity::Closeness body)
{
    using SearchProximity::Closeness;
    if (title <= Closeness::Near)
        return int(title);
    if (body <= Closeness::Near)
        return int(Closeness::Near) + 1 + int(body);
    return 2 * (int(Closeness::Near) + 1);
}

} // namespace

SearchIndex::SearchIndex(HelpDocument *document, QObject *parent)
    : QObject(parent)
    , m_document(document)
    , m_connection(QStringLiteral("hexlore-search-%1").arg(quintptr(this), 0, 16))
{
}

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
        m_stamp.clear();
        return;
    }
    const QString stamp = currentStamp();
    if (stamp == m_stamp)
        return;
    stopBuilding();
    closeStored();
    m_failed = false;
    m_stamp = stamp;
    m_fileName = indexFileFor(m_document->collectionFile(), m_document->namespaceName());
    if (openStored()) {
        m_ready = true;
        Q_EMIT ready();
        return;
    }
    startBuilding();
}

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
        ok = ok && query.exec(QStringLiteral("SELECT id, url, title FROM topics ORDER BY id"));
        while (ok && query.next()) {
            Topic topic;
            topic.id = query.value(0).toLongLong();
            topic.url = query.value(1).toString();
            topic.title = query.value(2).toString();
            topic.foldedTitle = SearchQuery::fold(topic.title);
            m_topicById.insert(topic.id, m_topics.size());
            m_topics.append(topic);
        }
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
    m_topicById.clear();
    if (QSqlDatabase::contains(m_connection)) {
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
    m_writer = new SearchIndexWriter(m_document->fileName(), m_document->namespaceName(),
                                     m_fileName, m_stamp);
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

void SearchIndex::rebuildDamaged()
{
    closeStored();
    QFile::remove(m_fileName);
    startBuilding();
}

QList<SearchIndex::Result> SearchIndex::search(const SearchQuery &query, int limit, int *total)
{
    if (total)
        *total = 0;
    if (!m_ready || query.isEmpty())
        return {};
    const QSqlDatabase db = QSqlDatabase::database(m_connection, false);
    using SearchProximity::Closeness;
    const QList<SearchQuery::Term> &terms = query.terms();
    struct Hit
    {
        qint64 id;
        double score; // lower is better, as BM25 gives it
        int titleHits;
        Closeness title = Closeness::Missing;
        Closeness body = Closeness::Apart;
    };
    QList<Hit> hits;
    // Where the body's closeness has been measured, by row id.
    QHash<qint64, Closeness> bodyCloseness;

    // Terms too short for the index must be whole words of the title or
    // the body: SQLite finds the rows that hold them at all, and only those
    // are looked at here.
    const QString expression = query.matchExpression();
    const QList<SearchQuery::Term> shortTerms = query.shortTerms();
    // The text is read only when short terms need it; then it also tells
    // how close the terms stand.
    const QString text = shortTerms.isEmpty() ? QStringLiteral("NULL, NULL")
                                              : QStringLiteral("title, body");
    QString sql = expression.isEmpty()
            ? QStringLiteral("SELECT rowid, 0, %1 FROM fts WHERE 1").arg(text)
            : QStringLiteral("SELECT rowid, bm25(fts, 4.0, 1.0), %1 FROM fts WHERE fts MATCH ?")
                      .arg(text);
    for (qsizetype i = 0; i < shortTerms.size(); ++i)
        sql += QStringLiteral(" AND (instr(title, ?) > 0 OR instr(body, ?) > 0)");
    QSqlQuery match(db);
    match.setForwardOnly(true);
    match.prepare(sql);
    if (!expression.isEmpty())
        match.addBindValue(expression);
    for (const SearchQuery::Term &term : shortTerms) {
        match.addBindValue(term.text);
        match.addBindValue(term.text);
    }
    if (!match.exec()) {
        rebuildDamaged();
        return {};
    }
    const bool several = terms.size() > 1;
    while (match.next()) {
        Hit hit{match.value(0).toLongLong(), match.value(1).toDouble(), 0};
        if (!shortTerms.isEmpty()) {
            const QString title = match.value(2).toString();
            const QString body = match.value(3).toString();
            bool all = true;
            int count = 0;
            for (const SearchQuery::Term &term : shortTerms) {
                qsizetype pos = SearchQuery::find(body, term);
                if (pos < 0 && SearchQuery::find(title, term) < 0) {
                    all = false;
                    break;
                }
                for (; pos >= 0 && count < 100; pos = SearchQuery::find(body, term, pos + 1))
                    ++count;
            }
            if (!all)
                continue;
            // Without indexed terms there is no BM25: more hits rank higher.
            if (expression.isEmpty())
                hit.score = -count;
            if (several)
                bodyCloseness.insert(hit.id, SearchProximity::measure(body, terms));
        }
        hits.append(hit);
    }
    if (match.lastError().isValid()) {
        rebuildDamaged();
        return {};
    }

    // Without short terms the text was not read: the index finds the bodies
    // where the terms stand within a window at all, and only those are read.
    if (several && shortTerms.isEmpty()) {
        QStringList phrases;
        for (const SearchQuery::Term &term : terms) {
            QString literal = term.text;
            literal.replace(u'"', QStringLiteral("\"\""));
            phrases.append(u'"' + literal + u'"');
        }
        QSqlQuery near(db);
        near.setForwardOnly(true);
        near.prepare(QStringLiteral("SELECT rowid, body FROM fts WHERE fts MATCH ?"));
        near.addBindValue(QStringLiteral("body : NEAR(%1, %2)")
                                  .arg(phrases.join(u' '))
                                  .arg(SearchProximity::windowChars(terms)));
        if (!near.exec()) {
            rebuildDamaged();
            return {};
        }
        while (near.next()) {
            bodyCloseness.insert(near.value(0).toLongLong(),
                                 SearchProximity::measure(near.value(1).toString(), terms));
        }
    }

    for (Hit &hit : hits) {
        const qsizetype topic = m_topicById.value(hit.id, -1);
        if (topic < 0)
            continue;
        const QString &title = m_topics[topic].foldedTitle;
        for (const SearchQuery::Term &term : terms) {
            if (SearchQuery::find(title, term) >= 0)
                ++hit.titleHits;
        }
        if (hit.titleHits == terms.size())
            hit.title = SearchProximity::measure(title, terms);
        // A lone term not in the title is in the body.
        hit.body = several ? bodyCloseness.value(hit.id, Closeness::Apart) : Closeness::Phrase;
    }
    std::sort(hits.begin(), hits.end(), [](const Hit &a, const Hit &b) {
        const int aTier = tier(a.title, a.body);
        const int bTier = tier(b.title, b.body);
        if (aTier != bTier)
            return aTier < bTier;
        if (a.titleHits != b.titleHits)
            return a.titleHits > b.titleHits;
        if (a.score != b.score)
            return a.score < b.score;
        return a.id < b.id;
    });
    if (total)
        *total = int(hits.size());

    QList<Result> results;
    QSqlQuery body(db);
    body.setForwardOnly(true);
    body.prepare(QStringLiteral("SELECT body FROM topics WHERE id = ?"));
    for (const Hit &hit : std::as_const(hits)) {
        if (results.size() >= limit)
            break;
        const qsizetype topic = m_topicById.value(hit.id, -1);
        if (topic < 0)
            continue;
        body.addBindValue(hit.id);
        QString text = body.exec() && body.next() ? body.value(0).toString() : QString();
        body.finish();
        // Pages usually start with their title as a heading; the list shows
        // the title already.
        if (text.startsWith(m_topics[topic].title))
            text = text.mid(m_topics[topic].title.size()).trimmed();
        Result result;
        result.url = QUrl(m_topics[topic].url);
        result.title = m_topics[topic].title;
        result.snippetHtml = SearchSnippet::make(text, query);
        result.titleHits = hit.titleHits;
        result.score = hit.score;
        results.append(result);
    }
    return results;
}
