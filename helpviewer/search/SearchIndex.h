#pragma once

#include "search/SearchIndexWriter.h"
#include "search/SearchQuery.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

class HelpDocument;
class QThread;

// The full-text index of the open help file's pages.
//
// Kept per help file in the user's cache folder beside the help collection
// and reused across starts. The file carries a stamp of the help file it was
// built from (path, size, time stamp, namespace, schema); a different stamp,
// a missing file or one that cannot be read means it is built again, in the
// background and without a word to the reader.
//
// Building happens on a thread of its own (SearchIndexWriter), so the
// window never waits for it; the thread ends with the build, so nothing runs
// once the index is ready.
//
// Searching runs on the window's thread over a read-only connection. Every
// term must match, in the title or the body. The results come in this order
// (see SearchProximity for "together": every term in a short window):
//   1. the title holds every term together: as the phrase (nothing but
//      blanks and punctuation between the terms, in the query's order), then
//      in the query's order, then in another order;
//   2. the body holds every term together, in the same three steps;
//   3. the rest.
// Within each step, topics whose title holds more of the terms come first,
// then the best by BM25. So a title that is the query comes first ("Volume
// 12 Number 3" finds Volume 12, Number 3 before Volume 3, Number 12), and
// words a reader remembers from an article, unquoted, find that article
// before topics whose titles hold some of them and whose bodies hold them
// apart. A single term is "together" wherever it stands, so for it this is
// the title first, then the body.
class SearchIndex : public QObject
{
    Q_OBJECT

public:
    struct Result
    {
        QUrl url;
        QString title;
        QString snippetHtml; // the text around the first hit, hits in <b>
        int titleHits = 0;
        double score = 0;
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
    QList<Result> search(const SearchQuery &query, int limit, int *total = nullptr);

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

    HelpDocument *m_document;
    QString m_fileName;
    QString m_stamp; // of the help file the index follows
    QString m_connection;
    bool m_ready = false;
    bool m_failed = false;

    // Title of each topic by row id, folded, for ranking title hits
    // without asking the database.
    struct Topic
    {
        qint64 id;
        QString url; // made a QUrl only for the results shown
        QString title;
        QString foldedTitle;
    };
    QList<Topic> m_topics;
    QHash<qint64, qsizetype> m_topicById;

    // Building.
    QThread *m_thread = nullptr;
    SearchIndexWriter *m_writer = nullptr; // deleted on its thread's end
    int m_filesDone = 0;
    int m_filesTotal = 0;
};
