/*
 * Keeps one help file open and answers questions about its pages, topics, keywords and issues
 * through HelpFile. open() makes its checks before it changes a member, so a failure leaves the
 * earlier document as it was. On success it replaces the file and what was read from it, fills the
 * contents model and then emits contentsReady(). Before a file is open, the look-ups give empty
 * values.
 */
#include "document/HelpDocument.h"

#include "document/ContentsModel.h"

#include <QFile>
#include <QFileInfo>

HelpDocument::HelpDocument(const QString &collectionFile, QObject *parent)
    : QObject(parent), m_collectionFile(collectionFile), m_contents(new ContentsModel(this))
{
}

HelpDocument::~HelpDocument() = default;

QString HelpDocument::canonical(const QString &fileName)
{
    // Links and dots in the path are resolved, so two spellings of one file compare equal. A
    // missing file has no canonical path and keeps its absolute one.
    const QFileInfo info(fileName);
    const QString path = info.canonicalFilePath();
    return path.isEmpty() ? info.absoluteFilePath() : path;
}

bool HelpDocument::isCurrent(const QString &fileName) const
{
    const QString path = canonical(fileName);
    // A new QFileInfo is made for each call, so the time comes from the disk and not from an
    // earlier reading.
    return isOpen() && path == m_fileName && QFileInfo(path).lastModified() == m_modified;
}

// Failures write to reason without a check, so it must point to a string.
bool HelpDocument::open(const QString &fileName, QString *reason)
{
    const QString path = canonical(fileName);
    const QFileInfo info(path);

    // Look at the file ourselves first: SQLite does not tell a missing file
    // from a damaged one, and the reader needs to know which.
    if (!info.exists()) {
        *reason = tr("The file does not exist.");
        return false;
    }
    if (info.isDir()) {
        *reason = tr("It is a folder, not a help file.");
        return false;
    }
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        *reason = tr("The file cannot be read: %1.").arg(probe.errorString());
        return false;
    }
    probe.close();
    std::unique_ptr<HelpFile> file = HelpFile::open(path);
    if (!file) {
        *reason = tr("The file is not a help file, or it is damaged.");
        return false;
    }

    m_file = std::move(file);
    m_fileName = path;
    m_namespace = m_file->namespaceName();
    m_modified = info.lastModified();
    m_size = info.size();
    m_title = m_file->title();
    if (m_title.isEmpty())
        m_title = info.fileName();
    // The issues were worked out from the previous file's contents; issueOf() reads them again
    // when next asked.
    m_issues.reset();
    m_contents->setEntries(m_file->contents());
    // Comes last because directly connected slots run inside the emit and already read the new
    // title and contents.
    Q_EMIT contentsReady();
    return true;
}

TopicIssue HelpDocument::issueOf(const QString &path) const
{
    if (!m_file)
        return {};
    if (!m_issues)
        m_issues = IssuesOfTopics(m_file->contents());
    if (const auto it = m_issues->constFind(path); it != m_issues->constEnd())
        return *it;
    return {};
}

TopicIssue HelpDocument::fileIssue() const
{
    return m_file ? TopicIssue{m_file->volume(), m_file->number()} : TopicIssue();
}

QStringList HelpDocument::keywords() const
{
    return m_file ? m_file->keywords() : QStringList();
}

QList<KeywordTopic> HelpDocument::topicsFor(const QString &keyword) const
{
    return m_file ? m_file->topicsFor(keyword) : QList<KeywordTopic>();
}

QUrl HelpDocument::topicUrl(qint32 context) const
{
    return m_file ? m_file->topicUrl(context) : QUrl();
}

QUrl HelpDocument::defaultTopicUrl() const
{
    // With no entries index() is invalid, and urlAt() turns that into an empty address.
    return m_contents->urlAt(m_contents->index(0, 0));
}

QByteArray HelpDocument::data(const QUrl &url) const
{
    return m_file ? m_file->data(url) : QByteArray();
}
