#pragma once

#include "document/HelpFile.h"
#include "document/TopicIssues.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>
#include <optional>

class ContentsModel;

// The help document: the help file the viewer shows, read through one reader
// of its SQLite tables (HelpFile) for pages, pictures, contents, keywords and
// the search index's text; and a topic's address (TopicAddress). Depends on
// no other room.
//
//
// Pages, topics, the contents and the keyword index are read straight from
// the file.
class HelpDocument : public QObject
{
    Q_OBJECT

public:
    explicit HelpDocument(const QString &collectionFile, QObject *parent = nullptr);
    ~HelpDocument() override;

    // Makes fileName the open document. On failure the previous document
    // stays open and reason says why, in words for the reader.
    bool open(const QString &fileName, QString *reason);

    // True when fileName is the open document and has not changed on disk
    // since it was opened (a rebuilt file must be read again).
    bool isCurrent(const QString &fileName) const;

    bool isOpen() const { return !m_fileName.isEmpty(); }
    QString fileName() const { return m_fileName; }
    // The title the help project gives itself, else the file's name.
    QString title() const { return m_title; }

    // The topic with that context number; empty when the file has none.
    QUrl topicUrl(qint32 context) const;

    // The first entry of the table of contents; empty when it has none.
    QUrl defaultTopicUrl() const;
    // The contents are read with the file: true once a file is open.
    bool hasContents() const { return isOpen(); }

    ContentsModel *contentModel() const { return m_contents; }
    QByteArray data(const QUrl &url) const;

    // The help project's namespace: what stays the same across new builds
    // of the same newsletter, unlike its file name.
    QString namespaceName() const { return m_namespace; }
    // Every keyword of the open file's index, and the topics one leads to.
    QStringList keywords() const;
    QList<KeywordTopic> topicsFor(const QString &keyword) const;

    // The issue a page (a TopicAddress path) belongs to, as the contents
    // list it; invalid for a page outside every issue's part of them.
    TopicIssue issueOf(const QString &path) const;
    // The issue the file holds; invalid when its project names none.
    TopicIssue fileIssue() const;

    // A file in the user's cache folder: caches of the open file go beside it.
    QString collectionFile() const { return m_collectionFile; }

Q_SIGNALS:
    // The contents model holds a newly opened file's contents.
    void contentsReady();

private:
    static QString canonical(const QString &fileName);

    QString m_collectionFile;
    ContentsModel *m_contents = nullptr;
    std::unique_ptr<HelpFile> m_file;
    QString m_fileName;
    QString m_namespace;
    QString m_title;
    QDateTime m_modified;
    qint64 m_size = 0;
    // Read from the contents when first asked for.
    mutable std::optional<QHash<QString, TopicIssue>> m_issues;
};
