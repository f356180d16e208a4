#pragma once

#include "search/SearchIndexWriter.h"
#include "search/SearchQuery.h"
#include "search/SearchRanking.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class HelpDocument;
class QThread;

// The search room: the full-text index of the open help file's pages, the
// reader's query (SearchQuery), the one folding of case and accents shared
// with the find bar (TextFolding), ranking and snippets. Depends on the
// document room only.
//
// Kept per help file in the user's cache folder
// and reused across starts. The file carries a stamp of the help file it was
// built from (path, size, time stamp, namespace, schema); a different stamp,
// a missing file or one that cannot be read means it is built again, in the
// background and without a word to the reader.
//
// Building happens on a thread of its own (SearchIndexWriter), so the
// window never waits for it; the thread ends with the build, so nothing runs
// once the index is ready.
//
// Searching runs on the window's thread over a read-only connection, with
// the titles and the list of words at hand and each word's places read from
// the file as a query needs them (see SearchRanking). Every term must match,
// in the title or the body, as SearchQuery says: a part of a word, a short
// term as a whole word, a quoted phrase word after word. The results come in
// this order, "together" meaning every term within a short window of words
// (see SearchProximity):
//   1. the title holds every term together: as the phrase (word after word
//      in the query's order, only punctuation between), then in the query's
//      order, then in another order;
//   2. the body holds every term together, in the same three steps;
//   3. the rest.
// Within each step, topics whose title holds more of the terms come first;
// in the title's steps, the shorter title (the one that is the query, not
// one that holds it among other words); then the best by BM25 (a title's
// word weighing four of a body's). So a
// title that is the query comes first ("Volume 12 Number 3" finds Volume 12,
// Number 3 before Volume 3, Number 12), and words a reader remembers from an
// article, unquoted, find that article before topics whose titles hold some
// of them and whose bodies hold them apart. A single term is "together"
// wherever it stands, so for it the order is simply the title first, then
// the body.
class QSqlQuery;

class SearchIndex : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        QUrl url;
        QString title;
        QString snippetHtml; // the body where the terms stand together (else
                             // its first hit), hits in <b>
        int titleHits = 0; // terms found in the title
        int tier = 0;      // the step of the order it stands in, best 0
        double score = 0;  // BM25 within the step, higher is better
        // Where the snippet comes from, for one made later (snippet()).
        int topic = -1;
        qsizetype bodyWord = -1;
    };

    explicit SearchIndex(HelpDocument *document, QObject *parent = nullptr);
    ~SearchIndex() override;

    // Makes the index follow the open help file: nothing when it already
    // does, else opens the stored index or starts building one. Cheap; call
    // it whenever the index is about to be used.
    void update();

    bool isReady() const { return m_ready; }
    bool isBuilding() const { return m_thread != nullptr; }
    // The index could not be written (a full disk, a cache folder that is
    // not writable): searching is not available for this help file.
    bool hasFailed() const { return m_failed; }
    // Progress of the build, in files of the help file.
    int filesDone() const { return m_filesDone; }
    int filesTotal() const { return m_filesTotal; }

    // At most `limit` results, best first; *total gets the number of topics
    // that match. Empty before the index is ready.
    // Only the first `snippets` results get their snippet here (all when
    // negative): a list shows a few, and snippet() makes the others when
    // they come into view.
    QList<Result> search(const SearchQuery &query, int limit, int *total = nullptr,
                         int snippets = -1);
    // A result's snippet for the query it was found by; empty when the
    // index has changed since.
    QString snippet(const Result &result, const SearchQuery &query);

    // Where the index of the open help file lives (for tests and benchmarks).
    QString indexFile() const { return m_fileName; }
    static QString indexFileFor(const QString &collectionFile, const QString &ns);

Q_SIGNALS:
    void progressChanged(int done, int total);
    void ready();

private:
    QString currentStamp() const;
    bool openStored();
    void closeStored();
    void startBuilding();
    void stopBuilding();
    void onProgress(int done, int total);
    void onBuilt(bool ok);
    // A query failed on an index that looked fine: it is damaged.
    void rebuildDamaged();
    QString makeSnippet(QSqlQuery &body, int topic, qsizetype bodyWord,
                        const SearchQuery &query) const;

    HelpDocument *m_document;
    QString m_fileName;
    QString m_stamp; // of the help file the index follows
    QString m_connection;
    bool m_ready = false;
    bool m_failed = false;

    // The topics in the file's order: a topic's index is its number less 1.
    struct Topic
    {
        QString url; // made a QUrl only for the results shown
        QString title;
    };
    QList<Topic> m_topics;
    SearchRanking m_ranking;

    // Building.
    QThread *m_thread = nullptr;
    SearchIndexWriter *m_writer = nullptr; // deleted on its thread's end
    int m_filesDone = 0;
    int m_filesTotal = 0;
};
