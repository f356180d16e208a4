#include "window/ViewerWindow.h"

#include "page/HelpBrowser.h"
#include "document/HelpDocument.h"
#include "panes/PaneTabs.h"
#include "window/ViewerNotices.h"
#include "store/ViewerSettings.h"
#include "panes/ZoomController.h"
#include "panes/AddBookmarkDialog.h"
#include "panes/BookmarksPane.h"
#include "document/ContentsModel.h"
#include "panes/FindBar.h"
#include "panes/IndexPane.h"
#include "panes/SearchPane.h"
#include "printing/TopicPrinter.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLoggingCategory>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSplitter>
#include <QTabBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

// Off by default; the end-to-end tests switch it on to learn which request
// the viewer carried out last.
Q_LOGGING_CATEGORY(lcRequests, "hexlore.help.requests", QtWarningMsg)

namespace {
const QString kContentsPane = QStringLiteral("contents");
}

ViewerWindow::ViewerWindow(HelpDocument *document, QWidget *parent)
    : QMainWindow(parent)
    , m_notices(std::make_unique<ViewerNotices>(this))
    , m_document(document)
    , m_browser(new HelpBrowser(document))
    , m_contents(new QTreeView)
    , m_panes(new PaneTabs)
    , m_splitter(new QSplitter)
    , m_pageColumn(new QVBoxLayout)
    , m_zoom(new ZoomController(this))
{
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(viewerName());

    m_browser->setAccessibleName(tr("Topic"));
    m_contents->setObjectName(QStringLiteral("contentsTree"));
    m_contents->setAccessibleName(tr("Contents"));
    m_contents->setModel(document->contentModel());
    m_contents->setHeaderHidden(true);
    m_contents->setUniformRowHeights(true);
    // Long titles scroll sideways instead of being cut short.
    m_contents->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_contents->header()->setStretchLastSection(false);
    m_contents->setFrameShape(QFrame::NoFrame);

    // The contents are on screen at start; the other panes are added by
    // wireTools() and built the first time their tab is shown.
    m_panes->addPane(tr("Contents"), kContentsPane, m_contents);

    auto *page = new QWidget;
    page->setLayout(m_pageColumn);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    m_pageColumn->addWidget(m_browser, 1);

    m_splitter->setObjectName(QStringLiteral("paneSplitter"));
    m_splitter->addWidget(m_panes);
    m_splitter->addWidget(page);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    createActions();
    addPaneAction(kContentsPane, tr("&Contents"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    wireTools();
    createMenus();

    auto *central = new QWidget;
    auto *column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(createToolBar());
    column->addWidget(m_splitter, 1);
    setCentralWidget(central);

    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::copyAvailable, m_copy, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::anchorClicked, this, &ViewerWindow::openLink);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &ViewerWindow::onSourceChanged);
    connect(m_browser, &HelpBrowser::zoomRequested, this, [this](int steps) {
        for (; steps > 0; --steps)
            m_zoom->zoomIn();
        for (; steps < 0; ++steps)
            m_zoom->zoomOut();
    });
    connect(m_contents, &QTreeView::activated, this, &ViewerWindow::onContentsActivated);
    connect(m_contents, &QTreeView::clicked, this, &ViewerWindow::onContentsActivated);
    connect(document, &HelpDocument::contentsReady, this, &ViewerWindow::onContentsReady);

    if (const auto stored = viewersettings::loadZoom())
        m_zoom->setPercent(*stored);
    m_browser->setZoom(m_zoom->percent());
    updateZoomActions();
    connect(m_zoom, &ZoomController::changed, this, [this](int percent) {
        m_browser->setZoom(percent);
        updateZoomActions();
        viewersettings::saveZoom(percent);
    });

    restoreWindowState();
}

ViewerWindow::~ViewerWindow() = default;

QString ViewerWindow::viewerName()
{
    return tr("Hexlore Help");
}

void ViewerWindow::createActions()
{
    const auto action = [this](const QString &text, const char *name,
                               const QList<QKeySequence> &keys = {}) {
        auto *a = new QAction(text, this);
        a->setObjectName(QLatin1String(name));
        a->setShortcuts(keys);
        // Shortcuts work while the menu bar is closed, from any pane.
        addAction(a);
        return a;
    };

    m_print = action(tr("&Print..."), "printAction", {QKeySequence::Print});
    m_printPreview = action(tr("Print Pre&view..."), "printPreviewAction");
    m_close = action(tr("&Close"), "closeAction", {QKeySequence(Qt::CTRL | Qt::Key_W)});
    connect(m_close, &QAction::triggered, this, &QWidget::close);

    m_copy = action(tr("&Copy"), "copyAction", {QKeySequence::Copy});
    m_copy->setEnabled(false);
    connect(m_copy, &QAction::triggered, m_browser, &QTextEdit::copy);
    m_selectAll = action(tr("Select &All"), "selectAllAction", {QKeySequence::SelectAll});
    connect(m_selectAll, &QAction::triggered, m_browser, [this] {
        m_browser->selectAll();
        m_browser->setFocus(Qt::ShortcutFocusReason);
    });
    m_find = action(tr("&Find..."), "findAction", {QKeySequence::Find});
    m_findNext = action(tr("Find &Next"), "findNextAction", {QKeySequence::FindNext});
    m_findPrevious = action(tr("Find Pre&vious"), "findPreviousAction",
                            {QKeySequence::FindPrevious});

    m_zoomIn = action(tr("Zoom &In"), "zoomInAction",
                      {QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    m_zoomOut = action(tr("Zoom &Out"), "zoomOutAction", {QKeySequence::ZoomOut});
    m_actualSize = action(tr("&Actual Size"), "actualSizeAction",
                          {QKeySequence(Qt::CTRL | Qt::Key_0)});
    connect(m_zoomIn, &QAction::triggered, m_zoom, &ZoomController::zoomIn);
    connect(m_zoomOut, &QAction::triggered, m_zoom, &ZoomController::zoomOut);
    connect(m_actualSize, &QAction::triggered, m_zoom, &ZoomController::actualSize);

    m_showPanes = action(tr("Side &Panes"), "showPanesAction", {QKeySequence(Qt::Key_F9)});
    m_showPanes->setCheckable(true);
    m_showPanes->setChecked(true);
    connect(m_showPanes, &QAction::toggled, m_panes, &QWidget::setVisible);
    m_paneActions = new QActionGroup(this);
    connect(m_panes, &QTabWidget::currentChanged, this, [this] {
        for (QAction *show : m_paneActions->actions())
            show->setChecked(show->data().toString() == m_panes->currentName());
    });

    m_back = action(tr("&Back"), "backAction", {QKeySequence::Back});
    m_back->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    m_forward = action(tr("&Forward"), "forwardAction", {QKeySequence::Forward});
    m_forward->setEnabled(false);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    m_home = action(tr("&Home"), "homeAction", {QKeySequence(Qt::ALT | Qt::Key_Home)});
    connect(m_home, &QAction::triggered, this, &ViewerWindow::showHome);

    m_addBookmark = action(tr("&Add Bookmark..."), "addBookmarkAction",
                           {QKeySequence(Qt::CTRL | Qt::Key_D)});
    m_manageBookmarks = action(tr("&Manage Bookmarks"), "manageBookmarksAction",
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)});
}

void ViewerWindow::wireTools()
{
    // Each tool is a class of its own, built the first time it is used.
    addLazyPane(tr("&Index"), QStringLiteral("index"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I),
                [this] {
                    auto *pane = new IndexPane(m_document);
                    connect(pane, &IndexPane::topicChosen, this, &ViewerWindow::openUrl);
                    return pane;
                });
    addLazyPane(tr("&Search"), QStringLiteral("search"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F),
                [this] {
                    auto *pane = new SearchPane(m_document);
                    connect(pane, &SearchPane::resultOpened, this,
                            [this](const QUrl &url, const QStringList &terms) {
                                openUrl(url);
                                findBar()->markTerms(terms);
                            });
                    return pane;
                });
    m_panes->addLazyPane(tr("Bookmarks"), QStringLiteral("bookmarks"), [this] {
        auto *pane = new BookmarksPane(bookmarks());
        connect(pane, &BookmarksPane::bookmarkOpened, this, &ViewerWindow::openBookmark);
        return pane;
    });
    // Managing them is what the pane is for.
    m_manageBookmarks->setData(QStringLiteral("bookmarks"));
    m_paneActions->addAction(m_manageBookmarks);
    m_manageBookmarks->setCheckable(true);
    connect(m_manageBookmarks, &QAction::triggered, this,
            [this] { showPane(QStringLiteral("bookmarks")); });
    connect(m_addBookmark, &QAction::triggered, this, &ViewerWindow::addBookmark);
    connect(m_find, &QAction::triggered, this, [this] { findBar()->openBar(); });
    connect(m_findNext, &QAction::triggered, this, [this] {
        if (!m_findBar || !m_findBar->isVisible())
            findBar()->openBar();
        else
            m_findBar->findNext();
    });
    connect(m_findPrevious, &QAction::triggered, this, [this] {
        if (!m_findBar || !m_findBar->isVisible())
            findBar()->openBar();
        else
            m_findBar->findPrevious();
    });
    connect(m_print, &QAction::triggered, this, [this] {
        TopicPrinter::print(this, m_browser->document(), m_browser->documentTitle());
    });
    connect(m_printPreview, &QAction::triggered, this, [this] {
        TopicPrinter::preview(this, m_browser->document(), m_browser->documentTitle());
    });
}

FindBar *ViewerWindow::findBar()
{
    if (!m_findBar) {
        m_findBar = new FindBar(m_browser);
        m_pageColumn->addWidget(m_findBar);
    }
    return m_findBar;
}

BookmarkManager *ViewerWindow::bookmarks()
{
    if (!m_bookmarks)
        m_bookmarks = new BookmarkManager(this);
    return m_bookmarks;
}

void ViewerWindow::addBookmark()
{
    const QUrl url = m_browser->source();
    if (url.scheme() != u"qthelp" || !m_document->isOpen())
        return;
    QString title = m_browser->documentTitle();
    if (title.isEmpty())
        title = url.fileName();
    const std::optional<QString> name = AddBookmarkDialog::askName(this, title);
    if (!name)
        return;
    BookmarkManager::Bookmark bookmark;
    bookmark.name = *name;
    bookmark.ns = m_document->namespaceName();
    bookmark.path = url.path();
    if (url.hasFragment())
        bookmark.path += QLatin1Char('#') + url.fragment();
    bookmark.file = m_document->fileName();
    bookmarks()->add(bookmark);
}

void ViewerWindow::openBookmark(const BookmarkManager::Bookmark &bookmark)
{
    // Another help file's bookmark opens that file, where it was when the
    // bookmark was made.
    if (!m_document->isOpen() || bookmark.ns != m_document->namespaceName()) {
        if (bookmark.file.isEmpty() || !QFileInfo::exists(bookmark.file)) {
            showMissingFile(bookmark.file.isEmpty() ? bookmark.name : bookmark.file,
                            tr("The bookmark \"%1\" belongs to this help file, which is no "
                               "longer there.")
                                    .arg(bookmark.name));
            return;
        }
        saveLastTopic();
        QString reason;
        if (!m_document->open(bookmark.file, &reason)) {
            showMissingFile(bookmark.file, reason);
            return;
        }
        m_browser->startNewDocument();
        m_lastTopic.clear();
    }
    showTopic(BookmarkManager::urlOf(bookmark), Missing::Bookmark);
}

void ViewerWindow::createMenus()
{
    QMenuBar *bar = menuBar();
    bar->setAccessibleName(tr("Menu bar"));
    // Shown when the window is too narrow for every menu.
    if (auto *more = bar->findChild<QToolButton *>(QStringLiteral("qt_menubar_ext_button")))
        more->setAccessibleName(tr("More menus"));
    QMenu *file = bar->addMenu(tr("&File"));
    file->addActions({m_print, m_printPreview});
    file->addSeparator();
    file->addAction(m_close);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addActions({m_copy, m_selectAll});
    edit->addSeparator();
    edit->addActions({m_find, m_findNext, m_findPrevious});

    QMenu *view = bar->addMenu(tr("&View"));
    view->addActions({m_zoomIn, m_zoomOut, m_actualSize});
    view->addSeparator();
    view->addAction(m_showPanes);
    view->addSeparator();
    m_viewMenu = view;
    for (QAction *show : m_paneActions->actions())
        view->addAction(show);

    QMenu *go = bar->addMenu(tr("&Go"));
    go->addActions({m_back, m_forward, m_home});

    QMenu *bookmarks = bar->addMenu(tr("&Bookmarks"));
    bookmarks->addActions({m_addBookmark, m_manageBookmarks});
}

void ViewerWindow::addLazyPane(const QString &title, const QString &name, const QKeySequence &key,
                               PaneTabs::Factory factory)
{
    m_panes->addLazyPane(QString(title).remove(u'&'), name, std::move(factory));
    addPaneAction(name, title, key);
}

QAction *ViewerWindow::addPaneAction(const QString &name, const QString &text,
                                     const QKeySequence &key)
{
    auto *show = new QAction(text, this);
    show->setObjectName(name + QStringLiteral("PaneAction"));
    show->setData(name);
    show->setShortcut(key);
    show->setCheckable(true);
    show->setChecked(m_panes->currentName() == name);
    addAction(show);
    m_paneActions->addAction(show);
    if (m_viewMenu)
        m_viewMenu->addAction(show);
    connect(show, &QAction::triggered, this, [this, name] { showPane(name); });
    return show;
}

QWidget *ViewerWindow::showPane(const QString &name)
{
    m_showPanes->setChecked(true);
    m_panes->showPane(name);
    QWidget *pane = m_panes->pane(name);
    // The reader asked for it: the keys go there.
    if (auto *index = qobject_cast<IndexPane *>(pane)) {
        index->focusFilter();
        return pane;
    }
    if (auto *search = qobject_cast<SearchPane *>(pane)) {
        search->focusField();
        return pane;
    }
    if (!pane)
        return nullptr;
    // A pane that takes no focus itself hands it to its first control.
    QWidget *target = pane;
    if (!(pane->focusPolicy() & Qt::TabFocus) && !pane->focusProxy()) {
        for (QWidget *child : pane->findChildren<QWidget *>()) {
            if ((child->focusPolicy() & Qt::TabFocus) && child->isVisibleTo(pane)) {
                target = child;
                break;
            }
        }
    }
    target->setFocus(Qt::ShortcutFocusReason);
    return pane;
}

QWidget *ViewerWindow::createToolBar()
{
    // A row of tool buttons the style draws, not a QToolBar: its extension
    // button and theme icons would be read through the image plugins, every
    // one of which Qt loads to find out which can read them (QtSvg, libtiff,
    // libwebp ...), before the first page could be shown.
    auto *toolBar = new QWidget;
    toolBar->setObjectName(QStringLiteral("mainToolBar"));
    toolBar->setAccessibleName(tr("Tool bar"));
    auto *buttons = new QHBoxLayout(toolBar);
    buttons->setContentsMargins(4, 2, 4, 2);
    buttons->setSpacing(2);
    const auto add = [&](QAction *action, Qt::ArrowType arrow = Qt::NoArrow) {
        auto *button = new QToolButton;
        button->setObjectName(action->objectName() + QStringLiteral("Button"));
        button->setDefaultAction(action);
        button->setArrowType(arrow);
        button->setToolButtonStyle(arrow == Qt::NoArrow ? Qt::ToolButtonTextOnly
                                                        : Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        // As on a tool bar: every button has its key, and Tab goes from pane
        // to page without stopping at each.
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    };
    const auto separator = [&] {
        auto *line = new QFrame;
        line->setFrameShape(QFrame::VLine);
        line->setFrameShadow(QFrame::Sunken);
        buttons->addWidget(line);
    };
    add(m_back, Qt::LeftArrow);
    add(m_forward, Qt::RightArrow);
    add(m_home);
    separator();
    add(m_zoomOut);
    add(m_zoomIn);
    separator();
    add(m_print);
    add(m_addBookmark);
    buttons->addStretch();
    return toolBar;
}

void ViewerWindow::restoreWindowState()
{
    // Logical pixels, so the same share of the screen at any scale.
    const viewersettings::WindowState stored = viewersettings::loadWindow();
    QScreen *primary = QGuiApplication::primaryScreen();
    const QRect available = primary ? primary->availableGeometry() : QRect(0, 0, 1024, 768);
    const QSize size = stored.size
                               ? stored.size->boundedTo(available.size()).expandedTo(QSize(320, 240))
                               : QSize(960, 680).boundedTo(available.size() * 9 / 10);
    resize(size);

    // Only the size travels on Wayland: clients do not place their windows.
    const bool placeable = !QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    if (stored.position && placeable) {
        // Where its title bar can be seen and grabbed on a screen that is
        // there now; else, a screen since unplugged, in the middle.
        const QRect titleBar(*stored.position, QSize(size.width(), 32));
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens()) {
            const QRect visible = screen->availableGeometry().intersected(titleBar);
            onScreen = onScreen || (visible.width() >= 64 && visible.height() >= 16);
        }
        if (onScreen) {
            move(*stored.position);
        } else {
            QRect centred(QPoint(), size);
            centred.moveCenter(available.center());
            move(centred.topLeft());
        }
    }
    if (stored.maximized)
        setWindowState(windowState() | Qt::WindowMaximized);

    if (stored.split.size() == 2 && stored.split[0] > 0 && stored.split[1] > 0)
        m_splitter->setSizes(stored.split);
    else {
        // Wide enough for every pane's tab, so none hides behind scroll arrows.
        const int tabs = m_panes->tabBar()->sizeHint().width() + 4;
        const int side = std::min(std::max(width() * 3 / 10, tabs), width() / 2);
        m_splitter->setSizes({side, width() - side});
    }
    if (stored.pane == QLatin1String("hidden"))
        m_showPanes->setChecked(false);
    else if (!stored.pane.isEmpty())
        m_panes->showPane(stored.pane);
}

void ViewerWindow::saveWindowState()
{
    viewersettings::WindowState state;
    const bool maximized = isMaximized();
    const QRect normal = maximized ? normalGeometry() : geometry();
    // pos() is the frame's place, which is what move() takes back.
    state.position = maximized ? normal.topLeft() : pos();
    state.size = normal.size();
    state.maximized = maximized;
    state.split = m_splitter->sizes();
    state.pane = m_panes->isVisible() ? m_panes->currentName() : QStringLiteral("hidden");
    viewersettings::saveWindow(state);
}

void ViewerWindow::saveLastTopic()
{
    if (!m_document->isOpen() || !m_lastTopic.isValid())
        return;
    QString path = m_lastTopic.path();
    if (m_lastTopic.hasFragment())
        path += QLatin1Char('#') + m_lastTopic.fragment();
    viewersettings::saveLastTopic(m_document->namespaceName(), path);
}

void ViewerWindow::closeEvent(QCloseEvent *event)
{
    // A state file that cannot be written is said now, before the window goes.
    m_notices->setClosing();
    saveLastTopic();
    saveWindowState();
    QMainWindow::closeEvent(event);
}

void ViewerWindow::showRequest(const HelpRequest &request)
{
    qCInfo(lcRequests).noquote() << "showing" << request.describe();
    m_defaultTopicPending = false;
    bringToFront();

    // A whole-file request for the file already shown keeps the reader's
    // place; another file opens where the reader left it last time.
    const bool sameDocument = m_document->isCurrent(request.file);
    if (!sameDocument) {
        saveLastTopic();
        QString reason;
        if (!m_document->open(request.file, &reason)) {
            showMissingFile(request.file, reason);
            return;
        }
        m_browser->startNewDocument();
        m_lastTopic.clear();
    }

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

    if (sameDocument && m_lastTopic.isValid()) {
        if (m_browser->source() != m_lastTopic)
            showTopic(m_lastTopic);
        return;
    }
    showLastOrDefaultTopic();
}

void ViewerWindow::showLastOrDefaultTopic()
{
    const QString path = viewersettings::lastTopic(m_document->namespaceName());
    if (path.startsWith(QLatin1Char('/'))) {
        QUrl last;
        last.setScheme(QStringLiteral("qthelp"));
        last.setHost(m_document->namespaceName());
        const qsizetype hash = path.indexOf(QLatin1Char('#'));
        last.setPath(path.left(hash));
        if (hash >= 0)
            last.setFragment(path.mid(hash + 1));
        // A new build may have dropped the page: then the first topic.
        if (last.isValid() && !m_document->data(last.adjusted(QUrl::RemoveFragment)).isEmpty()) {
            showTopic(last);
            return;
        }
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

void ViewerWindow::showHome()
{
    if (m_document->isOpen())
        showDefaultTopic();
}

void ViewerWindow::onContentsReady()
{
    m_contents->expandToDepth(0);
    if (m_defaultTopicPending) {
        m_defaultTopicPending = false;
        showDefaultTopic();
    } else {
        selectInContents(m_browser->source());
    }
}

void ViewerWindow::openUrl(const QUrl &url)
{
    showTopic(url);
}

void ViewerWindow::showTopic(const QUrl &url, Missing missing)
{
    if (m_document->data(url.adjusted(QUrl::RemoveFragment)).isEmpty()) {
        const QString page = url.path().toHtmlEscaped();
        const QString title = m_document->title().toHtmlEscaped();
        showMessage(tr("Page not found"), m_document->title(),
                    missing == Missing::Bookmark
                            ? tr("<p>The bookmarked page <b>%1</b> is no longer in <b>%2</b>."
                                 "</p><p>This edition of the help file does not have it. The "
                                 "bookmark stays in the list; rename or delete it there, or "
                                 "choose a topic from the contents.</p>")
                                      .arg(page, title)
                            : tr("<p>The page <b>%1</b> is not in <b>%2</b>.</p><p>The link "
                                 "that led here is broken. Go back, or choose a topic from the "
                                 "contents.</p>")
                                      .arg(page, title));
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
    const QUrl url = m_document->contentModel()->urlAt(index);
    if (!url.isEmpty() && url != m_browser->source())
        showTopic(url);
}

void ViewerWindow::showMessage(const QString &heading, const QString &documentName,
                               const QString &bodyHtml)
{
    // The page's title is the whole window title: it must name the file the
    // message is about, which need not be the open one.
    const QString title = tr("%1 - %2").arg(heading, documentName);
    m_browser->showMessage(QStringLiteral("<html><head><title>%1</title></head><body>"
                                          "<h2>%2</h2>%3</body></html>")
                                   .arg(title.toHtmlEscaped(), heading.toHtmlEscaped(), bodyHtml));
}

void ViewerWindow::showMissingFile(const QString &file, const QString &reason)
{
    showMessage(tr("Cannot find the help file"), QFileInfo(file).fileName(),
                tr("<p>Cannot find the help file <b>%1</b>.</p><p>%2</p>"
                   "<p>Check that the file is there and can be read, then ask for "
                   "the topic again.</p>")
                        .arg(file.toHtmlEscaped(), reason.toHtmlEscaped()));
}

void ViewerWindow::onSourceChanged(const QUrl &url)
{
    // source() may still name the previous page while this signal runs.
    if (url.scheme() == HelpBrowser::kMessageScheme) {
        setWindowTitle(m_browser->documentTitle());
    } else {
        m_lastTopic = url;
        QString topic = m_browser->documentTitle();
        if (topic.isEmpty())
            topic = url.fileName();
        setWindowTitle(tr("%1 - %2").arg(topic, m_document->title()));
    }
    selectInContents(url);
}

void ViewerWindow::selectInContents(const QUrl &url)
{
    if (url.scheme() != u"qthelp" || !m_document->hasContents()) {
        m_contents->clearSelection();
        return;
    }
    // Prefer the entry for exactly this place (an anchor has its own entry),
    // else the entry of its page.
    const ContentsModel *model = m_document->contentModel();
    const QUrl page = url.adjusted(QUrl::RemoveFragment);
    QModelIndex pageMatch;
    QList<QModelIndex> pending{QModelIndex()};
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeFirst();
        for (int row = 0; row < model->rowCount(parent); ++row) {
            const QModelIndex index = model->index(row, 0, parent);
            const QUrl itemUrl = model->urlAt(index);
            if (itemUrl == url) {
                m_contents->setCurrentIndex(index);
                return;
            }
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

void ViewerWindow::updateZoomActions()
{
    m_zoomIn->setEnabled(m_zoom->canZoomIn());
    m_zoomOut->setEnabled(m_zoom->canZoomOut());
    m_actualSize->setEnabled(m_zoom->percent() != ZoomController::kActualSize);
}

void ViewerWindow::bringToFront()
{
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}
