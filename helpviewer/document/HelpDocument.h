#pragma once

#include "document/HelpFile.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

#include <memory>

class ContentsModel;
class QHelpEngine;

// The help document: the help file the viewer shows, read through one reader
// of its SQLite tables (HelpFile) for pages, pictures, contents, keywords and
// the search index's text; and a topic's address (TopicAddress). Depends on
// no other room.
//
//
// Pages, topics and the contents are read straight from the file. Qt's help
// engine, which the keyword index needs, is only set up when first asked
// for; it keeps a collection file in the user's cache folder, in which only
// the open file stays registered, so a keyword can only lead into it.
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
    // Where the engine's collection lives; caches of this file go beside it.
    QString collectionFile() const { return m_collectionFile; }
    // Qt's help engine with the open file registered, set up on first use.
    QHelpEngine *engine();

Q_SIGNALS:
    // The contents model holds a newly opened file's contents.
    void contentsReady();

private:
    static QString canonical(const QString &fileName);
    // The collection's key for the size and time stamp of the registered build.
    static QString stampKey(const QString &ns);
    void registerOpenFile();

    QString m_collectionFile;
    QHelpEngine *m_engine = nullptr;
    ContentsModel *m_contents = nullptr;
    std::unique_ptr<HelpFile> m_file;
    QString m_fileName;
    QString m_namespace;
    QString m_title;
    QDateTime m_modified;
    qint64 m_size = 0;
};
