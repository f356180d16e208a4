#pragma once

// What the search tests know without asking the code under test: the small
// archive generated for them, with the manifest in which its generator
// (bench/make_archive.py) lists each planted query and the topic it must
// find first; and where the search index is documented to live.

#include <QList>
#include <QString>
#include <QStringList>

namespace searchfixtures {

// The generated archive, a help file like the newsletter.
QString archiveFile();

struct PlantedQuery
{
    QString query;
    QString kind; // "rare word", "programmers' token", ...
    QString page; // file name of the topic it must find first
    QString title; // that topic's title
    QString place; // where the contents put it
    bool isValid() const { return !query.isEmpty(); }
};

// Every planted query, in the manifest's order: of the archive above, or
// of the one make_archive.py wrote into archiveFolder.
QList<PlantedQuery> plantedQueries();
QList<PlantedQuery> plantedQueriesIn(const QString &archiveFolder);
// The first planted query of that text or kind (invalid when there is none).
PlantedQuery plantedQuery(const QString &query);
PlantedQuery plantedOfKind(const QString &kind);

// The help viewer's cache folder: $XDG_CACHE_HOME/Brindlecote/hexlore-help,
// as the manual page names it.
QString viewerCacheFolder();
// Files anywhere under `folder`, as absolute paths, sorted.
QStringList filesUnder(const QString &folder);
// The search indexes under `folder`: SQLite databases with a table of words,
// whatever their names.
QStringList searchIndexFiles(const QString &folder = viewerCacheFolder());

} // namespace searchfixtures
