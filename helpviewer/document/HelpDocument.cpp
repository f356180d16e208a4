#include "document/HelpDocument.h"

#include "document/ContentsModel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHelpEngine>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDocument, "hexlore.help.document", QtWarningMsg)

HelpDocument::HelpDocument(const QString &collectionFile, QObject *parent)
    : QObject(parent), m_collectionFile(collectionFile), m_contents(new ContentsModel(this))
{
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
    if (m_engine)
        registerOpenFile();
    m_contents->setEntries(m_file->contents());
    Q_EMIT contentsReady();
    return true;
}

QHelpEngine *HelpDocument::engine()
{
    if (m_engine)
        return m_engine;
    QDir().mkpath(QFileInfo(m_collectionFile).absolutePath());
    m_engine = new QHelpEngine(m_collectionFile, this);
    // The engine starts read-only and would refuse to register anything.
    m_engine->setReadOnly(false);
    if (!m_engine->setupData()) {
        // The collection is only a cache of registrations: a damaged one is
        // thrown away and started afresh rather than blocking the panes.
        delete m_engine;
        QFile::remove(m_collectionFile);
        m_engine = new QHelpEngine(m_collectionFile, this);
        m_engine->setReadOnly(false);
        m_engine->setupData();
    }
    if (isOpen())
        registerOpenFile();
    return m_engine;
}

void HelpDocument::registerOpenFile()
{
    // Keep the collection to this one file. A namespace registered for
    // another path, or for an older build of this file, is registered anew,
    // since the engine looks files up by namespace and copies their keyword
    // index. The build is told by size and time stamp, kept beside the
    // registration so a fresh start with the same file registers nothing.
    const QString stamp =
            QStringLiteral("%1 %2").arg(m_size).arg(m_modified.toMSecsSinceEpoch());
    bool registered = false;
    for (const QString &other : m_engine->registeredDocumentations()) {
        if (other == m_namespace && m_engine->documentationFileName(other) == m_fileName
            && m_engine->customValue(stampKey(other)).toString() == stamp) {
            registered = true;
            continue;
        }
        m_engine->unregisterDocumentation(other);
        m_engine->removeCustomValue(stampKey(other));
    }
    if (!registered) {
        if (!m_engine->registerDocumentation(m_fileName)) {
            qCWarning(lcDocument).noquote()
                    << "the help engine cannot use" << m_fileName << ":" << m_engine->error();
            return;
        }
        m_engine->setCustomValue(stampKey(m_namespace), stamp);
    }
    m_engine->setupData();
}

QUrl HelpDocument::topicUrl(qint32 context) const
{
    return m_file ? m_file->topicUrl(context) : QUrl();
}

QUrl HelpDocument::defaultTopicUrl() const
{
    return m_contents->urlAt(m_contents->index(0, 0));
}

QByteArray HelpDocument::data(const QUrl &url) const
{
    return m_file ? m_file->data(url) : QByteArray();
}
