/*
 * Gives the search tests their expected answers and finds the index files on disk. The planted
 * queries are read anew from the manifest at each call, and the two lookups scan that list for the
 * first match. Index files are found by content: the folder is listed recursively, then each file
 * is probed for the SQLite header and a words table.
 */
#include "SearchFixtures.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSqlDatabase>
#include <QSqlQuery>

#include <algorithm>

namespace searchfixtures {

QString archiveFile()
{
    return QStringLiteral(SEARCH_ARCHIVE "/archive.bch");
}

QList<PlantedQuery> plantedQueries()
{
    return plantedQueriesIn(QStringLiteral(SEARCH_ARCHIVE));
}

QList<PlantedQuery> plantedQueriesIn(const QString &archiveFolder)
{
    QFile file(archiveFolder + QStringLiteral("/manifest.json"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Malformed JSON or a missing "relevance" array passes through as empty values, so the result
    // is an empty list, as for a file that cannot be opened.
    const QJsonArray items = QJsonDocument::fromJson(file.readAll())
                                     .object()
                                     .value(QStringLiteral("relevance"))
                                     .toArray();
    QList<PlantedQuery> out;
    for (const QJsonValue &value : items) {
        const QJsonObject item = value.toObject();
        // The values fill PlantedQuery by position, so their order must match its fields. A
        // missing key gives an empty string.
        out.append({item.value(QStringLiteral("query")).toString(),
                    item.value(QStringLiteral("kind")).toString(),
                    item.value(QStringLiteral("page")).toString(),
                    item.value(QStringLiteral("title")).toString(),
                    item.value(QStringLiteral("place")).toString()});
    }
    return out;
}

PlantedQuery plantedQuery(const QString &query)
{
    const QList<PlantedQuery> all = plantedQueries();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const PlantedQuery &item) { return item.query == query; });
    return it == all.end() ? PlantedQuery() : *it;
}

PlantedQuery plantedOfKind(const QString &kind)
{
    const QList<PlantedQuery> all = plantedQueries();
    const auto it = std::find_if(all.begin(), all.end(),
                                 [&](const PlantedQuery &item) { return item.kind == kind; });
    return it == all.end() ? PlantedQuery() : *it;
}

QString viewerCacheFolder()
{
    // There is no fallback for an unset XDG_CACHE_HOME; the path would then start at the root
    // folder.
    return qEnvironmentVariable("XDG_CACHE_HOME") + QStringLiteral("/Brindlecote/hexlore-help");
}

QStringList filesUnder(const QString &folder)
{
    QStringList out;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        out.append(it.next());
    // QDirIterator promises no order, so sorting keeps results comparable between calls.
    out.sort();
    return out;
}

namespace {

bool isSearchIndex(const QString &path)
{
    QFile file(path);
    // The header is 15 characters plus the terminating zero byte, hence 16. Shorter files and
    // other formats stop here, before a database is opened.
    if (!file.open(QIODevice::ReadOnly) || file.read(16) != QByteArray("SQLite format 3", 16))
        return false;
    file.close();
    const QString connection = QStringLiteral("search-index-probe");
    bool found = false;
    {
        // The inner block ends the life of db and query before removeDatabase, which otherwise
        // warns that the connection is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(db);
            found = query.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'table' "
                                              "AND name = 'words'"))
                    && query.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(connection);
    return found;
}

} // namespace

QStringList searchIndexFiles(const QString &folder)
{
    QStringList out = filesUnder(folder);
    out.removeIf([](const QString &path) { return !isSearchIndex(path); });
    return out;
}

} // namespace searchfixtures
