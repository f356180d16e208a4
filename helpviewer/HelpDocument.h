#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QUrl>

class QHelpContentModel;
class QHelpEngine;

// The help file the viewer shows, read through Qt's help engine.
//
// The engine keeps a collection file in the user's cache folder. Only the
// open file stays registered in it, so the contents tree shows just that
// file and a context number can only match a topic of it.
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

    // The first entry of the table of contents. The engine reads the table
    // in the background: until contentsReady() this is empty.
    QUrl defaultTopicUrl() const;
    bool hasContents() const { return m_contentsReady; }

    QHelpContentModel *contentModel() const;
    QByteArray data(const QUrl &url) const;

    // The help project's namespace: what stays the same across new builds
    // of the same newsletter, unlike its file name.
    QString namespaceName() const { return m_namespace; }
    // For the panes that read the keywords or search the pages.
    QHelpEngine *engine() const { return m_engine; }

Q_SIGNALS:
    void contentsReady();

private:
    static QString canonical(const QString &fileName);
    // The collection's key for the size and time stamp of the registered build.
    static QString stampKey(const QString &ns);
    void onContentsCreated();

    QHelpEngine *m_engine = nullptr;
    QString m_fileName;
    QString m_namespace;
    QString m_title;
    QDateTime m_modified;
    bool m_contentsReady = false;
    bool m_contentsExpected = false;
};
