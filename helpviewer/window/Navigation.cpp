/*
 * Takes requests, links and bookmarks to a page in the browser, or to an error page. Requests and
 * bookmarks first make the right file current through openDocument(); showTopic() then checks that
 * the document has the page before the browser shows it. The browser's sourceChanged signal leads
 * back to onSourceChanged(), which records the page in m_lastTopic and announces the title. That
 * record is what a later whole-file request returns to and what saveLastTopic() stores. A first
 * topic wanted before the contents are loaded waits in m_defaultTopicPending for contentsReady.
 */
#include "window/Navigation.h"

#include "document/HelpDocument.h"
#include "page/HelpBrowser.h"
#include "store/ViewerStore.h"
#include "window/ErrorPages.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QLoggingCategory>

// Off by default; the end-to-end tests switch it on to learn which request
// the viewer carried out last.
Q_LOGGING_CATEGORY(lcRequests, "hexlore.help.requests", QtWarningMsg)

Navigation::Navigation(HelpDocument *document, HelpBrowser *browser, ViewerStore *store,
                       QObject *parent)
    : QObject(parent), m_document(document), m_browser(browser), m_store(store)
{
    connect(browser, &QTextBrowser::anchorClicked, this, &Navigation::openLink);
    connect(browser, &QTextBrowser::sourceChanged, this, &Navigation::onSourceChanged);
    connect(document, &HelpDocument::contentsReady, this, &Navigation::onContentsReady);
}

bool Navigation::openDocument(const QString &file)
{
    // Must come before open(): the topic is stored under the namespace of the document now open,
    // which is still the file being left.
    saveLastTopic();
    QString reason;
    if (!m_document->open(file, &reason)) {
        showMissingFile(file, reason);
        return false;
    }
    m_browser->startNewDocument();
    // Otherwise a topic of the old file could be saved under the new one's namespace.
    m_lastTopic.clear();
    return true;
}

void Navigation::showRequest(const HelpRequest &request)
{
    qCInfo(lcRequests).noquote() << "showing" << request.describe();
    // A newer request replaces a first topic still waiting for the contents, which would otherwise
    // pull the reader away from what is asked for now.
    m_defaultTopicPending = false;

    // A whole-file request for the file already shown keeps the reader's
    // place; another file, or a new edition of this one, opens where the
    // reader left it last time.
    const bool sameDocument = m_document->isCurrent(request.file);
    // sameDocument is read before this call, because opening the file changes the answer, and the
    // code below needs to know how things stood before.
    if (!sameDocument && !openDocument(request.file))
        return;

    if (request.context) {
        const QUrl topic = m_document->topicUrl(*request.context);
        if (topic.isEmpty()) {
            m_browser->showMessage(ErrorPages::topicNotFound(*request.context, m_document->title(),
                                                             m_document->fileName()));
            return;
        }
        showTopic(topic);
        return;
    }

    // After an error page the source differs from m_lastTopic, so the topic comes back; if it is
    // still shown, nothing is loaded again.
    if (sameDocument && m_lastTopic.isValid()) {
        if (m_browser->source() != m_lastTopic)
            showTopic(m_lastTopic);
        return;
    }
    showLastOrDefaultTopic();
}

void Navigation::openBookmark(const Bookmark &bookmark)
{
    // Another help file's bookmark opens that file, where it was when the
    // bookmark was made.
    if (!m_document->isOpen() || bookmark.ns != m_document->namespaceName()) {
        // Checked just when another file is needed: a bookmark of the open namespace works even if
        // its stored path is gone. Without a path, the bookmark's name stands in for it in the
        // message.
        if (bookmark.file.isEmpty() || !QFileInfo::exists(bookmark.file)) {
            showMissingFile(bookmark.file.isEmpty() ? bookmark.name : bookmark.file,
                            ErrorPages::bookmarkFileGone(bookmark.name));
            return;
        }
        if (!openDocument(bookmark.file))
            return;
    }
    showTopic(BookmarkManager::urlOf(bookmark), Missing::Bookmark);
}

void Navigation::showLastOrDefaultTopic()
{
    const QUrl last = m_store->lastTopic(m_document->namespaceName());
    // A new build may have dropped the page: then the first topic.
    if (last.isValid() && !last.isEmpty()
        && !m_document->data(last.adjusted(QUrl::RemoveFragment)).isEmpty()) {
        showTopic(last);
        return;
    }
    showDefaultTopic();
}

void Navigation::showDefaultTopic()
{
    if (!m_document->hasContents()) {
        m_defaultTopicPending = true;
        return;
    }
    const QUrl first = m_document->defaultTopicUrl();
    if (first.isEmpty()) {
        m_browser->showMessage(ErrorPages::noContents(m_document->title(), m_document->fileName()));
        return;
    }
    showTopic(first);
}

void Navigation::showHome()
{
    if (m_document->isOpen())
        showDefaultTopic();
}

void Navigation::onContentsReady()
{
    if (m_defaultTopicPending) {
        // Cleared before the call, as showDefaultTopic() sets it again if the contents are still
        // not there.
        m_defaultTopicPending = false;
        showDefaultTopic();
    }
}

void Navigation::showTopic(const QUrl &url, Missing missing)
{
    // The document is asked for the page without its "#anchor", while the browser gets the full
    // URL and can go to the place. A page with no data counts as missing.
    if (m_document->data(url.adjusted(QUrl::RemoveFragment)).isEmpty()) {
        m_browser->showMessage(ErrorPages::pageNotFound(url.path(), m_document->title(),
                                                        missing == Missing::Bookmark));
        return;
    }
    m_browser->showPage(url);
}

void Navigation::openLink(const QUrl &link)
{
    // On page "doc/a.html" a link to "b.html" becomes "doc/b.html" with the page's scheme. A
    // relative link on an error page thus gets the message scheme and is ignored below.
    const QUrl url = m_browser->source().resolved(link);
    if (url.scheme() == u"qthelp")
        showTopic(url);
    else if (url.scheme() != HelpBrowser::kMessageScheme)
        QDesktopServices::openUrl(url);
}

void Navigation::showMissingFile(const QString &file, const QString &reason)
{
    m_browser->showMessage(ErrorPages::missingFile(file, reason));
}

void Navigation::saveLastTopic()
{
    // After a new file is opened m_lastTopic is invalid until a page is shown, so the place stored
    // for that file is not overwritten.
    if (m_document->isOpen() && m_lastTopic.isValid())
        m_store->saveLastTopic(m_document->namespaceName(), m_lastTopic);
}

void Navigation::onSourceChanged(const QUrl &url)
{
    // source() may still name the previous page while this signal runs.
    if (url.scheme() == HelpBrowser::kMessageScheme) {
        // An error page leaves m_lastTopic alone, so the reader can return to the topic before it.
        // Its title is already the whole window title.
        Q_EMIT titleChanged(m_browser->documentTitle());
        return;
    }
    m_lastTopic = url;
    QString topic = m_browser->documentTitle();
    // A page without a title goes by its file name, as in "intro.html - Guide".
    if (topic.isEmpty())
        topic = url.fileName();
    Q_EMIT titleChanged(tr("%1 - %2").arg(topic, m_document->title()));
}
