#pragma once

#include <QObject>
#include <QString>

#include <atomic>

class HelpFile;

// Builds a search index file on a thread of its own.
//
// Reads the pages through the document's reader of the help file (HelpFile,
// opened read-only on this thread; HelpFilePages lists them). Each page's text (see SearchText) goes into a table
// of its own, and every word of it, folded (see SearchQuery::fold) and cut
// only at blanks, into a table of words with the places where each stands
// (see SearchPostings): programmers' tokens stay whole, any part of a word
// can be looked up in the list of words, and the places tell how close the
// words of a query stand.
//
// Writes a temporary file and renames it into place only when complete, so
// a reader never sees half an index.
class SearchIndexWriter : public QObject
{
    Q_OBJECT

public:
    // Part of the index's stamp: a new layout means an old index is rebuilt.
    static constexpr int kSchemaVersion = 3;

    SearchIndexWriter(const QString &helpFile, const QString &indexFile, const QString &stamp);

    // Safe from any thread: the build stops at the next page.
    void cancel() { m_cancelled = true; }

public Q_SLOTS:
    void run();

Q_SIGNALS:
    void progressChanged(int done, int total);
    void finished(bool ok);

private:
    bool build(const HelpFile &in, const QString &target);

    QString m_helpFile;
    QString m_indexFile;
    QString m_stamp;
    std::atomic_bool m_cancelled = false;
};
