#include "HelpDocument.h"

#include <QCompressedHelpInfo>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpLink>

HelpDocument::HelpDocument(const QString &collectionFile, QObject *parent)
    : QObject(parent)
{
    QDir().mkpath(QFileInfo(collectionFile).absolutePath());
    m_engine = new QHelpEngine(collectionFile, this);
    // The engine starts read-only and would refuse to register anything.
    m_engine->setReadOnly(false);
    if (!m_engine->setupData()) {
        // The collection is only a cache of registrations: a damaged one is
        // thrown away and started afresh rather than blocking every start.
        delete m_engine;
        QFile::remove(collectionFile);
        m_engine = new QHelpEngine(collectionFile, this);
        m_engine->setReadOnly(false);
        m_engine->setupData();
    }
    // The engine rebuilds its contents in a thread whenever it sets itself
    // up; whatever is in the model meanwhile is not this file's.
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreationStarted, this,
            [this] { m_contentsReady = false; });
    connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this,
            &HelpDocument::onContentsCreated);
}

HelpDocument::~HelpDocument() = default;

QString HelpDocument::stampKey(const QString &ns)
{
    return QStringLiteral("hexlore/registered/") + ns;
}

QString HelpDocument::canonical(const QString &fileName)
{
    const QFileInfo info(fileName);
    const QString path = info.canonicalFilePath();
    return path.isEmpty() ? info.absoluteFilePath() : path;
}

bool HelpDocument::isCurrent(const QString &fileName) const
{
    const QString path = canonical(fileName);
    return isOpen() && path == m_fileName && QFileInfo(path).lastModified() == m_modified;
}

bool HelpDocument::open(const QString &fileName, QString *reason)
{
    const QString path = canonical(fileName);
    const QFileInfo info(path);

    // Look at the file ourselves first: the engine's own errors do not tell
    // a missing file from a damaged one, and the reader needs to know which.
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
    const QString ns = QCompressedHelpInfo::fromCompressedHelpFile(path).namespaceName();
    if (ns.isEmpty()) {
        *reason = tr("The file is not a help file, or it is damaged.");
        return false;
    }

    // Keep the collection to this one file. A namespace registered for
    // another path, or for an older build of this file, is registered anew,
    // since the engine looks files up by namespace and copies their keyword
    // index. The build is told by size and time stamp, kept beside the
    // registration so a fresh start with the same file registers nothing.
    const QString stamp = QStringLiteral("%1 %2").arg(info.size()).arg(
            info.lastModified().toMSecsSinceEpoch());
    bool registered = false;
    for (const QString &other : m_engine->registeredDocumentations()) {
        if (other == ns && m_engine->documentationFileName(other) == path
            && m_engine->customValue(stampKey(other)).toString() == stamp) {
            registered = true;
            continue;
        }
        m_engine->unregisterDocumentation(other);
        m_engine->removeCustomValue(stampKey(other));
    }
    if (!registered) {
        if (!m_engine->registerDocumentation(path)) {
            *reason = tr("The help engine cannot use it: %1").arg(m_engine->error());
            return false;
        }
        m_engine->setCustomValue(stampKey(ns), stamp);
    }

    m_fileName = path;
    m_namespace = ns;
    m_modified = info.lastModified();
    m_title = QHelpEngineCore::metaData(path, QStringLiteral("title")).toString();
    if (m_title.isEmpty())
        m_title = info.fileName();
    m_engine->setupData();
    // Ask for the contents ourselves: a rebuild the engine started earlier
    // (for the previous file) may still report, and must not count.
    m_contentsExpected = false;
    m_contentsReady = false;
    m_engine->contentModel()->createContents(QString());
    m_contentsExpected = true;
    return true;
}

QUrl HelpDocument::topicUrl(qint32 context) const
{
    if (!isOpen())
        return {};
    const QList<QHelpLink> links = m_engine->documentsForIdentifier(QString::number(context));
    return links.isEmpty() ? QUrl() : links.first().url;
}

QUrl HelpDocument::defaultTopicUrl() const
{
    if (!m_contentsReady)
        return {};
    const QHelpContentModel *model = m_engine->contentModel();
    const QHelpContentItem *first = model->contentItemAt(model->index(0, 0));
    return first ? first->url() : QUrl();
}

QHelpContentModel *HelpDocument::contentModel() const
{
    return m_engine->contentModel();
}

QByteArray HelpDocument::data(const QUrl &url) const
{
    return m_engine->fileData(url);
}

void HelpDocument::onContentsCreated()
{
    // A rebuild that was superseded by a newer one reports too; wait for
    // the last.
    if (!m_contentsExpected || m_engine->contentModel()->isCreatingContents())
        return;
    m_contentsReady = true;
    Q_EMIT contentsReady();
}
