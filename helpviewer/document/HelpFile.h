#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;

// A topic a keyword leads to: its address and its page's own title.
struct KeywordTopic {
    QUrl url;
    QString title;

    bool operator==(const KeywordTopic &) const = default;
};

// A compressed help file read straight through SQLite: the one reader of its
// tables, for its namespace and title, a topic by context number, the pages
// and pictures, the table of contents and the keyword index. Qt's help
// engine reads the same file through Qt SQL and a collection, opening both
// several times over, which cost a tenth of the viewer's start.
//
// Addresses are the engine's own, qthelp://<namespace>/<folder>/<file>, so
// bookmarks, the last topic read and the engine's links all agree.
class HelpFile
{
public:
    struct ContentsEntry
    {
        int depth = 0;
        QString title;
        // The entry's address as text: an archive's thousands of entries are
        // made addresses (QUrl) only when asked for.
        QString address;
        QUrl url() const { return QUrl(address); }
    };

    ~HelpFile();
    HelpFile(const HelpFile &) = delete;
    HelpFile &operator=(const HelpFile &) = delete;

    // Null when the file cannot be opened read-only or is not a help file;
    // the file's existence and readability are the caller's to check first.
    static std::unique_ptr<HelpFile> open(const QString &fileName);

    QString namespaceName() const { return m_namespace; }
    QString virtualFolder() const { return m_folder; }
    // The project's own title; empty when it names none.
    QString title() const { return m_title; }
    // The issue the file holds, as its project names it with the "volume"
    // and "number" metadata; 0 when it names none.
    int volume() const { return m_volume; }
    int number() const { return m_number; }

    // The first topic registered under that context number, with its anchor.
    QUrl topicUrl(qint32 context) const;
    // A page's or picture's bytes, uncompressed; empty for an address outside
    // this file or a file it does not hold.
    QByteArray data(const QUrl &url) const;
    // The table of contents in file order, each entry with its depth.
    QList<ContentsEntry> contents() const;
    // The address of every file the help file holds, pages and pictures, in
    // file order.
    QList<QUrl> fileUrls() const;
    // Every keyword of the index, each once, in file order.
    QStringList keywords() const;
    // The topics a keyword leads to, in file order.
    QList<KeywordTopic> topicsFor(const QString &keyword) const;

private:
    explicit HelpFile(sqlite3 *db);
    QUrl urlFor(const QString &fileName, const QString &anchor) const;
    QString addressFor(const QString &fileName, const QString &anchor) const;

    sqlite3 *m_db = nullptr;
    QString m_namespace;
    QString m_folder;
    QString m_title;
    int m_volume = 0;
    int m_number = 0;
};
