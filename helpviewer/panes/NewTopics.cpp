#include "panes/NewTopics.h"

#include "document/ContentsModel.h"
#include "document/HelpDocument.h"
#include "document/TopicAddress.h"
#include "store/SeenTopics.h"

#include <QEvent>
#include <QTextBrowser>
#include <QTimer>

#include <utility>

namespace {

// When the page is not painted (a window that is not shown), the new
// topics are worked out after this long all the same.
constexpr int kLatestMs = 2000;

QStringList addressesOf(const QUrl &url)
{
    // The entry for exactly this place, and the one for its page.
    QStringList addresses{TopicAddress::fromUrl(url).stored()};
    if (url.hasFragment())
        addresses.append(TopicAddress::fromUrl(url.adjusted(QUrl::RemoveFragment)).stored());
    return addresses;
}

} // namespace

NewTopics::NewTopics(HelpDocument *document, QTextBrowser *page, SeenTopics *seen,
                     QObject *parent)
    : QObject(parent), m_document(document), m_page(page), m_viewport(page->viewport()),
      m_seen(seen)
{
    connect(document, &HelpDocument::contentsReady, this, &NewTopics::onContentsReady);
    connect(page, &QTextBrowser::sourceChanged, this, &NewTopics::onPageShown);
    if (document->hasContents())
        onContentsReady();
}

void NewTopics::onContentsReady()
{
    const bool hadAny = m_ready && !m_topics.isEmpty();
    m_ready = false;
    m_topics.clear();
    m_urls.clear();
    m_byAddress.clear();
    m_shownEarly.clear();
    if (hadAny)
        Q_EMIT changed();
    if (m_updateScheduled)
        return;
    m_updateScheduled = true;
    m_page->viewport()->installEventFilter(this);
    QTimer::singleShot(kLatestMs, this, &NewTopics::update);
}

bool NewTopics::eventFilter(QObject *watched, QEvent *event)
{
    // After the paint, not in it: the page is on the screen first.
    if (watched == m_viewport && event->type() == QEvent::Paint && m_updateScheduled)
        QMetaObject::invokeMethod(this, &NewTopics::update, Qt::QueuedConnection);
    return false;
}

void NewTopics::update()
{
    if (!m_updateScheduled)
        return;
    m_updateScheduled = false;
    m_page->viewport()->removeEventFilter(this);
    if (!m_document->isOpen())
        return;

    // Every entry of the contents, in order, by its address.
    const ContentsModel *contents = m_document->contentModel();
    QStringList addresses;
    QHash<QString, QList<std::pair<QString, QUrl>>> entries;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int row = contents->rowCount(parent) - 1; row >= 0; --row) {
            const QModelIndex index = contents->index(row, 0, parent);
            pending.append(index);
        }
        if (!parent.isValid())
            continue;
        const QUrl url = contents->urlAt(parent);
        const QString address = TopicAddress::fromUrl(url).stored();
        if (address.isEmpty())
            continue;
        auto &list = entries[address];
        if (list.isEmpty())
            addresses.append(address);
        list.append({contents->titleAt(parent), url});
    }

    const QString ns = m_document->namespaceName();
    for (const QString &address : m_seen->newTopics(ns, addresses)) {
        const auto &list = entries.value(address);
        m_topics.append({list.first().second, list.first().first});
        for (const auto &entry : list) {
            m_urls.insert(entry.second);
            m_byAddress[address].append(entry.second);
        }
    }
    m_ready = true;
    // What the reader opened meanwhile, and the page on the screen, are seen.
    m_shownEarly.append(m_page->source());
    const QList<QUrl> shown = std::exchange(m_shownEarly, {});
    for (const QUrl &url : shown)
        markSeen(url);
    Q_EMIT changed();
}

void NewTopics::onPageShown(const QUrl &url)
{
    if (url.scheme() != u"qthelp")
        return;
    if (!m_ready) {
        m_shownEarly.append(url);
        return;
    }
    if (markSeen(url))
        Q_EMIT changed();
}

bool NewTopics::markSeen(const QUrl &url)
{
    if (url.scheme() != u"qthelp" || m_byAddress.isEmpty())
        return false;
    QStringList seen;
    for (const QString &address : addressesOf(url)) {
        const QList<QUrl> urls = m_byAddress.take(address);
        if (urls.isEmpty())
            continue;
        seen.append(address);
        for (const QUrl &entry : urls)
            m_urls.remove(entry);
        m_topics.removeIf([&](const KeywordTopic &topic) { return urls.contains(topic.url); });
    }
    if (seen.isEmpty())
        return false;
    m_seen->markSeen(m_document->namespaceName(), seen);
    return true;
}
