/*
 * Answers questions about one help file with SQL over a SQLite handle opened read-only. open()
 * proves the file usable and keeps its namespace, folder, title and issue in members, which the
 * later lookups read but don't change. Each lookup prepares its own statement through Query and
 * turns rows into addresses built from that namespace and folder. data() goes the other way, from
 * an address back to a stored file.
 */
#include "document/HelpFile.h"

#include <QDataStream>
#include <QFile>

#include <sqlite3.h>

namespace {

// One prepared statement, finalized when it goes out of scope.
class Query
{
public:
    Query(sqlite3 *db, const char *sql)
    {
        // A statement that cannot be prepared, say because a table is missing, stays null. next()
        // then returns false, so callers see an empty result instead of an error.
        if (sqlite3_prepare_v2(db, sql, -1, &m_statement, nullptr) != SQLITE_OK)
            m_statement = nullptr;
    }
    ~Query() { sqlite3_finalize(m_statement); }
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    void bind(int column, const QString &text)
    {
        // The string outlives the step: bound without a copy.
        sqlite3_bind_text16(m_statement, column, text.utf16(), int(text.size() * 2), SQLITE_STATIC);
    }
    bool next() { return m_statement && sqlite3_step(m_statement) == SQLITE_ROW; }
    QString text(int column) const
    {
        // The text must be fetched before its size: this call converts the column to UTF-16, and
        // the size is that of the converted form. It counts bytes, so 10 bytes make 5 code units.
        const auto *chars = static_cast<const char16_t *>(sqlite3_column_text16(m_statement, column));
        return chars ? QString::fromUtf16(chars, sqlite3_column_bytes16(m_statement, column) / 2)
                     : QString();
    }
    QByteArray blob(int column) const
    {
        // The bytes are copied because SQLite's own buffer lasts only until the next step or the
        // finalize. A NULL column and a zero-length blob both come back empty.
        const auto *bytes = static_cast<const char *>(sqlite3_column_blob(m_statement, column));
        return bytes ? QByteArray(bytes, sqlite3_column_bytes(m_statement, column)) : QByteArray();
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

} // namespace

HelpFile::HelpFile(sqlite3 *db) : m_db(db) {}

HelpFile::~HelpFile()
{
    sqlite3_close_v2(m_db);
}

std::unique_ptr<HelpFile> HelpFile::open(const QString &fileName)
{
    sqlite3 *db = nullptr;
    const QByteArray path = QFile::encodeName(fileName);
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        // SQLite usually hands out a handle even when opening fails, and it must still be closed.
        sqlite3_close_v2(db);
        return nullptr;
    }
    // From here the object owns the handle, so each early return below closes it.
    std::unique_ptr<HelpFile> file(new HelpFile(db));

    // Not a database, or a database of something else: no namespace.
    {
        // SQLite reads the content only when first queried, so a file of another kind fails here,
        // not at opening. The join also rejects a namespace that has no folder.
        Query names(db, "SELECT n.Name, f.Name FROM NamespaceTable n "
                        "JOIN FolderTable f ON f.NamespaceId = n.Id ORDER BY n.Id, f.Id LIMIT 1");
        if (!names.next())
            return nullptr;
        file->m_namespace = names.text(0);
        file->m_folder = names.text(1);
    }
    if (file->m_namespace.isEmpty())
        return nullptr;
    Query meta(db, "SELECT Name, Value FROM MetaDataTable "
                   "WHERE Name IN ('title', 'volume', 'number')");
    while (meta.next()) {
        const QString name = meta.text(0);
        if (name == u"title") {
            // The first title that isn't empty wins, while for volume and number the last row
            // does.
            if (file->m_title.isEmpty())
                file->m_title = meta.text(1);
            continue;
        }
        bool ok = false;
        // " 7 " gives 7; "7a", "-2" and an empty value give 0.
        const int value = meta.text(1).trimmed().toInt(&ok);
        (name == u"volume" ? file->m_volume : file->m_number) = ok && value > 0 ? value : 0;
    }
    return file;
}

QUrl HelpFile::urlFor(const QString &fileName, const QString &anchor) const
{
    return QUrl(addressFor(fileName, anchor));
}

QString HelpFile::addressFor(const QString &fileName, const QString &anchor) const
{
    // Spelled as the engine spells its links, so both give equal addresses.
    QString url = QStringLiteral("qthelp://") + m_namespace + QLatin1Char('/') + m_folder
                  + QLatin1Char('/') + fileName;
    if (!anchor.isEmpty())
        url += QLatin1Char('#') + anchor;
    return url;
}

QUrl HelpFile::topicUrl(qint32 context) const
{
    Query topic(m_db, "SELECT n.Name, i.Anchor FROM IndexTable i "
                      "JOIN FileNameTable n ON n.FileId = i.FileId "
                      "WHERE i.Identifier = ?1 ORDER BY i.Id LIMIT 1");
    // Identifiers are compared as text. The string needs a name because bind() keeps only a
    // pointer to it, and a temporary would be gone before next() runs.
    const QString identifier = QString::number(context);
    topic.bind(1, identifier);
    return topic.next() ? urlFor(topic.text(0), topic.text(1)) : QUrl();
}

QByteArray HelpFile::data(const QUrl &url) const
{
    // QUrl lowercases the host, while m_namespace keeps the file's spelling, so an exact
    // comparison would refuse a namespace with capitals.
    if (url.scheme() != u"qthelp" || url.host().compare(m_namespace, Qt::CaseInsensitive) != 0)
        return {};
    // /<folder>/<file within the folder>
    const QString path = url.path();
    // The search starts after the leading slash: "/doc/images/a.png" has its second one at 4,
    // giving folder "doc" and name "images/a.png". "/doc" alone has none and yields nothing.
    const qsizetype slash = path.indexOf(QLatin1Char('/'), 1);
    if (!path.startsWith(QLatin1Char('/')) || slash < 0)
        return {};
    const QString folder = path.mid(1, slash - 1);
    const QString name = path.mid(slash + 1);
    // Names may be stored with a leading "./", which fileUrls() strips, so both spellings are
    // tried.
    const QString dotted = QStringLiteral("./") + name;

    Query file(m_db, "SELECT d.Data FROM FileNameTable n "
                     "JOIN FolderTable f ON f.Id = n.FolderId "
                     "JOIN FileDataTable d ON d.Id = n.FileId "
                     "WHERE (n.Name = ?1 OR n.Name = ?2) AND f.Name = ?3 LIMIT 1");
    file.bind(1, name);
    file.bind(2, dotted);
    file.bind(3, folder);
    if (!file.next())
        return {};
    const QByteArray packed = file.blob(0);
    // Four bytes of length, then zlib: what qCompress() writes.
    return packed.size() > 4 ? qUncompress(packed) : QByteArray();
}

QList<HelpFile::ContentsEntry> HelpFile::contents() const
{
    QList<ContentsEntry> entries;
    Query tables(m_db, "SELECT Data FROM ContentsTable ORDER BY Id");
    while (tables.next()) {
        // Each row's blob is a run of records without a count, read until its bytes end.
        QDataStream stream(tables.blob(0));
        while (!stream.atEnd()) {
            qint32 depth = 0;
            QString reference;
            QString title;
            stream >> depth >> reference >> title;
            // A broken record ends only its own blob: entries read before it stay, and the next
            // row is still read.
            if (stream.status() != QDataStream::Ok || depth < 0)
                break;
            entries.append({int(depth), title, addressFor(reference, {})});
        }
    }
    return entries;
}

QStringList HelpFile::keywords() const
{
    QStringList names;
    // Grouping leaves one row for each name, placed by its first use: "b", "a", "b" in Id order
    // gives "b", "a".
    Query index(m_db, "SELECT Name FROM IndexTable GROUP BY Name ORDER BY MIN(Id)");
    while (index.next())
        names.append(index.text(0));
    return names;
}

QList<KeywordTopic> HelpFile::topicsFor(const QString &keyword) const
{
    QList<KeywordTopic> topics;
    Query links(m_db, "SELECT n.Name, i.Anchor, n.Title FROM IndexTable i "
                      "JOIN FileNameTable n ON n.FileId = i.FileId "
                      "WHERE i.Name = ?1 ORDER BY i.Id");
    links.bind(1, keyword);
    while (links.next())
        topics.append({urlFor(links.text(0), links.text(1)), links.text(2)});
    return topics;
}

QList<QUrl> HelpFile::fileUrls() const
{
    QList<QUrl> urls;
    // Only files of m_folder are listed, because urlFor() puts that folder into every address.
    Query files(m_db, "SELECT n.Name FROM FileNameTable n "
                      "JOIN FolderTable f ON f.Id = n.FolderId "
                      "WHERE f.Name = ?1 ORDER BY n.FileId");
    files.bind(1, m_folder);
    while (files.next()) {
        QString name = files.text(0);
        if (name.startsWith(QLatin1String("./")))
            name.remove(0, 2);
        urls.append(urlFor(name, {}));
    }
    return urls;
}
