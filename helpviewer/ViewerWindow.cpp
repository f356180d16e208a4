/*
 * Carries out help requests in one window and keeps the contents tree, the page, the title and
 * Back and Forward in step. showRequest() opens the file if needed, then goes to a topic by
 * context number, back to the last topic, or to the first entry of the contents. Topics pass
 * through showTopic(), which makes sure the page has data; failures become message pages in the
 * browser. When the browser reports a new source, onSourceChanged() sets the title, remembers the
 * topic and selects its entry. While the contents are still being read, m_defaultTopicPending
 * holds the request until onContentsReady().
 */
#include "ViewerWindow.h"

#include "HelpBrowser.h"
#include "HelpDocument.h"

#include <QAction>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHelpContentModel>
#include <QLoggingCategory>
#include <QScreen>
#include <QSplitter>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

// Off by default; the end-to-end tests switch it on to learn which request
// the viewer carried out last.
Q_LOGGING_CATEGORY(lcRequests, "hexlore.help.requests", QtWarningMsg)

ViewerWindow::ViewerWindow(HelpDocument *document, QWidget *parent)
    : QMainWindow(parent)
    , m_document(document)
    , m_browser(new HelpBrowser(document))
    , m_contents(new QTreeView)
{
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(viewerName());

    m_contents->setObjectName(QStringLiteral("contentsTree"));
    // The model is set just once, here, and the tree goes on using it when another file is opened.
    m_contents->setModel(document->contentModel());
    m_contents->setHeaderHidden(true);
    m_contents->setUniformRowHeights(true);
    // Long titles scroll sideways instead of being cut short.
    m_contents->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_contents->header()->setStretchLastSection(false);

    auto *splitter = new QSplitter;
    splitter->addWidget(m_contents);
    splitter->addWidget(m_browser);
    // Only the page takes up extra width when the window grows; the tree keeps its own.
    splitter->setStretchFactor(1, 1);

    // Back and forward as arrow buttons the style draws. A QToolBar's
    // extension button and theme icons would be read through the image
    // plugins, every one of which Qt loads to find out which can read them
    // (QtSvg, libtiff, libwebp ...), before the first page could be shown.
    m_back = new QAction(tr("&Back"), this);
    m_back->setObjectName(QStringLiteral("backAction"));
    m_back->setShortcut(QKeySequence::Back);
    // There is no history yet. The browser's backwardAvailable and forwardAvailable signals switch
    // the two actions from here on.
    m_back->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    m_forward = new QAction(tr("&Forward"), this);
    m_forward->setObjectName(QStringLiteral("forwardAction"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);

    auto *navigation = new QWidget;
    navigation->setObjectName(QStringLiteral("navigationBar"));
    auto *buttons = new QHBoxLayout(navigation);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->setSpacing(2);
    const std::pair<QAction *, Qt::ArrowType> arrows[] = {{m_back, Qt::LeftArrow},
                                                          {m_forward, Qt::RightArrow}};
    for (const auto &[action, arrow] : arrows) {
        auto *button = new QToolButton;
        button->setDefaultAction(action);
        button->setArrowType(arrow);
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // As on a tool bar: the keys are Alt+Left and Alt+Right, not Tab.
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addStretch();

    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(navigation);
    column->addWidget(splitter, 1);
    setCentralWidget(central);

    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &ViewerWindow::openLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &ViewerWindow::onSourceChanged);
    // activated covers the keyboard, clicked the single click. Some styles send both for one
    // click; onContentsActivated() then skips the second if the browser already shows that page.
    connect(m_contents, &QTreeView::activated, this, &ViewerWindow::onContentsActivated);
    connect(m_contents, &QTreeView::clicked, this, &ViewerWindow::onContentsActivated);
    connect(document, &HelpDocument::contentsReady, this, &ViewerWindow::onContentsReady);

    // Logical pixels, so the same share of the screen at any scale.
    const QSize wanted(960, 680);
    const QRect available = screen() ? screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    // At most nine tenths of the screen: with the 1024 by 768 fallback the limit is 922 by 691, so
    // the window becomes 922 by 680.
    resize(wanted.boundedTo(available.size() * 9 / 10));
    // This comes after resize() because it reads the new width: 960 is split into 288 for the tree
    // and 672 for the page.
    splitter->setSizes({width() * 3 / 10, width() * 7 / 10});
}

QString ViewerWindow::viewerName()
{
    return tr("Hexlore Help");
}

void ViewerWindow::showRequest(const HelpRequest &request)
{
    qCInfo(lcRequests).noquote() << "showing" << request.describe();
    // A new request replaces one still waiting for the contents. Otherwise onContentsReady() would
    // later put the first topic over the page shown now.
    m_defaultTopicPending = false;
    // Done before anything can fail, so the reader sees the error messages too.
    bringToFront();

    // A whole-file request for the file already shown keeps the reader's
    // place; anything else starts at the file's first topic.
    const bool sameDocument = m_document->isCurrent(request.file);
    // sameDocument is read before open(), after which isCurrent() would hold for a newly opened
    // file as well. A file rebuilt on disk counts as a different one and is opened again.
    if (!sameDocument) {
        QString reason;
        // On failure the earlier document stays open and m_lastTopic is kept, so a later request
        // for that file can still return to its topic.
        if (!m_document->open(request.file, &reason)) {
            showMessage(tr("Cannot find the help file"), QFileInfo(request.file).fileName(),
                        tr("<p>Cannot find the help file <b>%1</b>.</p><p>%2</p>"
                           "<p>Check that the file is there and can be read, then ask for "
                           "the topic again.</p>")
                                .arg(request.file.toHtmlEscaped(), reason.toHtmlEscaped()));
            return;
        }
        m_browser->startNewDocument();
        // The remembered topic belongs to the file before. If it were kept, a later whole-file
        // request could lead back to an address of that file.
        m_lastTopic.clear();
    }

    // This asks whether a number was given, not whether it is nonzero, so context 0 is looked up
    // like any other.
    if (request.context) {
        const QUrl topic = m_document->topicUrl(*request.context);
        if (topic.isEmpty()) {
            showMessage(tr("Topic not found"), m_document->title(),
                        tr("<p>The topic %1 does not exist in <b>%2</b>.</p><p>The help file "
                           "<b>%3</b> has no topic with this context number. Choose a topic "
                           "from the contents instead.</p>")
                                .arg(*request.context)
                                .arg(m_document->title().toHtmlEscaped(),
                                     m_document->fileName().toHtmlEscaped()));
            return;
        }
        showTopic(topic);
        return;
    }

    // If a message page covers the topic, source() differs from m_lastTopic and the topic is shown
    // again. If the topic is still there, nothing is loaded and the reader's place is kept. With
    // no topic seen yet, the default one follows below.
    if (sameDocument && m_lastTopic.isValid()) {
        if (m_browser->source() != m_lastTopic)
            showTopic(m_lastTopic);
        return;
    }
    showDefaultTopic();
}

void ViewerWindow::showDefaultTopic()
{
    if (!m_document->hasContents()) {
        m_defaultTopicPending = true;
        return;
    }
    const QUrl first = m_document->defaultTopicUrl();
    if (first.isEmpty()) {
        showMessage(tr("No contents"), m_document->title(),
                    tr("<p>The help file <b>%1</b> has no table of contents, so there is no "
                       "first topic to show.</p>")
                            .arg(m_document->fileName().toHtmlEscaped()));
        return;
    }
    showTopic(first);
}

void ViewerWindow::onContentsReady()
{
    // A tree whose model was filled anew starts collapsed, so the top entries are opened each
    // time.
    m_contents->expandToDepth(0);
    if (m_defaultTopicPending) {
        // Cleared before the call, because showDefaultTopic() sets it again if the contents are
        // still not there.
        m_defaultTopicPending = false;
        showDefaultTopic();
    } else {
        // A page shown before the contents were ready could not be selected then, so its entry is
        // looked up now.
        selectInContents(m_browser->source());
    }
}

void ViewerWindow::showTopic(const QUrl &url)
{
    // The data is asked for by page, so the anchor is taken off first. A page without any bytes
    // counts as missing.
    if (m_document->data(url.adjusted(QUrl::RemoveFragment)).isEmpty()) {
        showMessage(tr("Page not found"), m_document->title(),
                    tr("<p>The page <b>%1</b> is not in <b>%2</b>.</p><p>The link that led "
                       "here is broken. Go back, or choose a topic from the contents.</p>")
                            .arg(url.path().toHtmlEscaped(), m_document->title().toHtmlEscaped()));
        return;
    }
    m_browser->showPage(url);
}

void ViewerWindow::openLink(const QUrl &link)
{
    const QUrl url = m_browser->source().resolved(link);
    if (url.scheme() == u"qthelp")
        showTopic(url);
    else if (url.scheme() != HelpBrowser::kMessageScheme)
        QDesktopServices::openUrl(url);
}

void ViewerWindow::onContentsActivated(const QModelIndex &index)
{
    const QHelpContentItem *item = m_document->contentModel()->contentItemAt(index);
    if (item && item->url() != m_browser->source())
        showTopic(item->url());
}

void ViewerWindow::showMessage(const QString &heading, const QString &documentName,
                               const QString &bodyHtml)
{
    // The page's title is the whole window title: it must name the file the
    // message is about, which need not be the open one.
    const QString title = tr("%1 - %2").arg(heading, documentName);
    // bodyHtml goes in as markup, so callers must escape the names they put into it. The title and
    // heading are plain text and are escaped here.
    m_browser->showMessage(QStringLiteral("<html><head><title>%1</title></head><body>"
                                          "<h2>%2</h2>%3</body></html>")
                                   .arg(title.toHtmlEscaped(), heading.toHtmlEscaped(), bodyHtml));
}

void ViewerWindow::onSourceChanged(const QUrl &url)
{
    // source() may still name the previous page while this signal runs.
    if (url.scheme() == HelpBrowser::kMessageScheme) {
        setWindowTitle(m_browser->documentTitle());
    } else {
        // Message pages never get here, so m_lastTopic goes on naming the topic the reader had
        // before the message.
        m_lastTopic = url;
        QString topic = m_browser->documentTitle();
        // A page without a title is named after the last part of its address, such as
        // "fonts.html".
        if (topic.isEmpty())
            topic = url.fileName();
        setWindowTitle(tr("%1 - %2").arg(topic, m_document->title()));
    }
    selectInContents(url);
}

// Setting the current index emits neither activated nor clicked, so selecting an entry here does
// not load the page again.
void ViewerWindow::selectInContents(const QUrl &url)
{
    if (url.scheme() != u"qthelp" || !m_document->hasContents()) {
        m_contents->clearSelection();
        return;
    }
    // Prefer the entry for exactly this place (an anchor has its own entry),
    // else the entry of its page.
    const QHelpContentModel *model = m_document->contentModel();
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    QModelIndex pageMatch;
    // The invalid index stands for the root. Taking from the front and appending at the back
    // searches level by level, so the page match nearest the top is kept.
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QUrl itemUrl = model->contentItemAt(index)->url();
            if (itemUrl == url) {
                m_contents->setCurrentIndex(index);
                return;
            }
            // The search goes on after a page match, as an exact one may follow. With entries
            // a.html and a.html#x, the address a.html#x selects the second and a.html#y the first.
            if (!pageMatch.isValid() && itemUrl.adjusted(QUrl::RemoveFragment) == page)
                pageMatch = index;
            pending.append(index);
        }
    }
    if (pageMatch.isValid())
        m_contents->setCurrentIndex(pageMatch);
    else
        m_contents->clearSelection();
}

void ViewerWindow::bringToFront()
{
    // Only the minimized flag is removed, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
