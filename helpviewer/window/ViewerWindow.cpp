/*
 * Puts the viewer's window together and connects its parts. The constructor makes the actions,
 * then the tools, then the menus, since each step uses what the one before left in the members. A
 * topic chosen in the contents, the index, a search result or a note goes through openUrl() to
 * Navigation. A change of page or of the notes then queues refreshNoteMarks(), which puts the
 * reader's notes on the page; m_marksPending, m_pagePainted and m_revealNote carry the state
 * between the signal and that refresh. Closing saves the last topic, the seen issues and the
 * window's layout.
 */
#include "window/ViewerWindow.h"

#include "document/HelpDocument.h"
#include "document/TopicAddress.h"
#include "page/HelpBrowser.h"
#include "page/NoteMarks.h"
#include "page/PassageAnchor.h"
#include "panes/AddBookmarkDialog.h"
#include "panes/BookmarksPane.h"
#include "panes/ContentsPane.h"
#include "panes/FindBar.h"
#include "panes/IndexPane.h"
#include "panes/NoteEditor.h"
#include "panes/NotesPane.h"
#include "panes/NewTopics.h"
#include "panes/NewTopicsDialog.h"
#include "panes/Pane.h"
#include "panes/PaneTabs.h"
#include "panes/SearchPane.h"
#include "panes/ZoomController.h"
#include "printing/TopicPrinter.h"
#include "store/NoteStore.h"
#include "store/SeenTopics.h"
#include "store/ViewerStore.h"
#include "window/Navigation.h"
#include "window/ViewerNotices.h"
#include "window/WindowGeometry.h"

#include <QAction>
#include <QActionGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The same name is the pane's key in PaneTabs, the data of its action and the argument of
// showPane(), so the three must agree.
const QString kContentsPane = QStringLiteral("contents");
const QString kNotesPane = QStringLiteral("notes");
}

// Members are initialised in the order the header declares them, whatever the order here.
// m_navigation is given m_browser and m_store, m_noteMarks the browser, and m_newTopics the
// store's seen topics, so moving a declaration can pass on a pointer that is not set yet. Widgets
// made here without a parent get one when a layout or the splitter takes them in.
ViewerWindow::ViewerWindow(HelpDocument *document, QWidget *parent)
    : QMainWindow(parent)
    , m_notices(std::make_unique<ViewerNotices>(this, viewerName()))
    , m_store(std::make_unique<ViewerStore>())
    , m_document(document)
    , m_browser(new HelpBrowser(document))
    , m_navigation(new Navigation(document, m_browser, m_store.get(), this))
    , m_contents(new ContentsPane(document, m_browser))
    , m_panes(new PaneTabs)
    , m_splitter(new QSplitter)
    , m_pageColumn(new QVBoxLayout)
    , m_zoom(new ZoomController(this))
    , m_notes(std::make_unique<NoteStore>())
    , m_noteMarks(new NoteMarks(m_browser, this))
    , m_newTopics(new NewTopics(document, m_browser, &m_store->seenTopics(), this))
{
    setObjectName(QStringLiteral("viewerWindow"));
    setWindowTitle(viewerName());

    m_browser->setAccessibleName(tr("Topic"));

    // The contents are on screen at start; the other panes are added by
    // wireTools() and built the first time their tab is shown.
    m_panes->addPane(tr("Contents"), kContentsPane, m_contents);
    m_contents->showNewTopics(m_newTopics);

    auto *page = new QWidget;
    page->setLayout(m_pageColumn);
    m_pageColumn->setContentsMargins(0, 0, 0, 0);
    m_pageColumn->setSpacing(0);
    // Only the browser has a stretch, so it takes the free height. The note row put above it and
    // the find bar put below it later keep to their own height.
    m_pageColumn->addWidget(m_browser, 1);

    m_splitter->setObjectName(QStringLiteral("paneSplitter"));
    m_splitter->addWidget(m_panes);
    m_splitter->addWidget(page);
    // Index 1 is the page: extra width goes to the topic while the panes keep theirs.
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setChildrenCollapsible(false);

    // The order matters: addPaneAction() needs the group made by createActions(), wireTools()
    // connects the actions and adds more panes, and createMenus() lists what the group holds by
    // then. createToolBar() below also needs the actions.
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
    connect(m_navigation, &Navigation::titleChanged, this, &QWidget::setWindowTitle);
    // The sign gives the direction: 2 zooms in twice, -1 zooms out once, 0 does nothing. The first
    // loop ends at 0, so the second does not run after it.
    connect(m_browser, &HelpBrowser::zoomRequested, this, [this](int steps) {
        for (; steps > 0; --steps)
            m_zoom->zoomIn();
        for (; steps < 0; ++steps)
            m_zoom->zoomOut();
    });
    connect(m_contents, &ContentsPane::topicChosen, this, &ViewerWindow::openUrl);
    // The notes are read once the first topic is on the screen, so that a
    // long list of them never holds the start up.
    const auto marksLater = [this] {
        // Many signals make one refresh: the flag stays set until refreshNoteMarks() runs, so a
        // new page and a changed note in the same round of events queue a single call. Before the
        // first paint only the flag is set, and eventFilter() queues the call.
        if (m_marksPending)
            return;
        m_marksPending = true;
        if (m_pagePainted)
            QTimer::singleShot(0, this, &ViewerWindow::refreshNoteMarks);
    };
    // A text browser paints on its viewport, so the first paint is seen there and not on the
    // browser itself.
    m_browser->viewport()->installEventFilter(this);
    connect(m_browser, &QTextBrowser::sourceChanged, this, marksLater);
    connect(m_notes.get(), &NoteStore::changed, this, marksLater);
    connect(m_noteMarks, &NoteMarks::markActivated, this, &ViewerWindow::editNote);
    connect(m_noteMarks, &NoteMarks::allNotesRequested, this, [this] { showPane(kNotesPane); });

    // The stored zoom is set before the changed signal is connected, so that reading it does not
    // write it straight back. For the same reason the browser and the actions are brought up to
    // date by hand here.
    if (const auto stored = m_store->zoom())
        m_zoom->setPercent(*stored);
    m_browser->setZoom(m_zoom->percent());
    updateZoomActions();
    connect(m_zoom, &ZoomController::changed, this, [this](int percent) {
        m_browser->setZoom(percent);
        updateZoomActions();
        m_store->saveZoom(percent);
    });

    // Comes last, as it is handed the splitter, the panes and the Side Panes action that the steps
    // above have filled and connected.
    WindowGeometry::restore(m_store->window(), this, m_splitter, m_panes, m_showPanes);
}

// Defined here because the header only declares the classes held by unique_ptr, and deleting them
// needs the full types. Members go in reverse order, so m_notices outlives the two stores and can
// still pass on a report from them.
ViewerWindow::~ViewerWindow() = default;

QString ViewerWindow::viewerName()
{
    return tr("Hexlore Help");
}

// Makes the actions and connects those whose target exists by now. The print, find and bookmark
// actions get their slots in wireTools(). The members set here are null until this has run.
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
    // Nothing is selected at start; from then on the browser's copyAvailable signal, connected in
    // the constructor, switches it.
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

    // The second key lets the key that carries both = and + zoom in without Shift.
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
    // Keeps the menu entries right when the reader clicks a tab. setChecked() does not emit
    // triggered, so this does not lead back into showPane().
    connect(m_panes, &QTabWidget::currentChanged, this, [this] {
        for (QAction *show : m_paneActions->actions())
            show->setChecked(show->data().toString() == m_panes->currentName());
    });

    // Back and Forward start disabled, as there is no history yet; the browser's backwardAvailable
    // and forwardAvailable signals switch them later.
    m_back = action(tr("&Back"), "backAction", {QKeySequence::Back});
    m_back->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);
    m_forward = action(tr("&Forward"), "forwardAction", {QKeySequence::Forward});
    m_forward->setEnabled(false);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);
    m_home = action(tr("&Home"), "homeAction", {QKeySequence(Qt::ALT | Qt::Key_Home)});
    connect(m_home, &QAction::triggered, m_navigation, &Navigation::showHome);
    m_newTopicsAction = action(tr("&New Topics..."), "newTopicsAction");
    connect(m_newTopicsAction, &QAction::triggered, this, &ViewerWindow::showNewTopics);

    m_addBookmark = action(tr("&Add Bookmark..."), "addBookmarkAction",
                           {QKeySequence(Qt::CTRL | Qt::Key_D)});
    m_manageBookmarks = action(tr("&Manage Bookmarks"), "manageBookmarksAction",
                               {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B)});

    m_annotate = action(tr("A&nnotate..."), "annotateAction",
                        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_N)});
    connect(m_annotate, &QAction::triggered, this, &ViewerWindow::annotate);
    m_exportNotes = action(tr("&Export Notes..."), "exportNotesAction");
    connect(m_exportNotes, &QAction::triggered, this, &ViewerWindow::exportNotes);
    m_importNotes = action(tr("&Import Notes..."), "importNotesAction");
    connect(m_importNotes, &QAction::triggered, this, &ViewerWindow::importNotes);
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
                    pane->setNotes(m_notes.get());
                    connect(pane, &SearchPane::noteOpened, this, &ViewerWindow::openNote);
                    connect(pane, &SearchPane::resultOpened, this,
                            [this](const QUrl &url, const QStringList &terms) {
                                // The topic is opened before the terms go to the find bar, so that
                                // the browser has been sent to the result's page by then.
                                // findBar() builds the bar if this is its first use.
                                openUrl(url);
                                findBar()->markTerms(terms);
                            });
                    return pane;
                });
    // Calls PaneTabs directly, unlike the other panes: Manage Bookmarks already serves as this
    // pane's entry and key, and addLazyPane() of this class would make a second action for it.
    m_panes->addLazyPane(tr("Bookmarks"), QStringLiteral("bookmarks"), [this] {
        auto *pane = new BookmarksPane(&m_store->bookmarks());
        connect(pane, &BookmarksPane::bookmarkOpened, m_navigation, &Navigation::openBookmark);
        return pane;
    });
    addLazyPane(tr("&Notes"), kNotesPane, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O), [this] {
        auto *pane = new NotesPane(m_notes.get(), [this](const Note &note) { return issueOf(note); });
        // Another file may list the topics under other issues.
        connect(m_document, &HelpDocument::contentsReady, pane, &NotesPane::refresh);
        connect(pane, &NotesPane::noteOpened, this, &ViewerWindow::openNote);
        connect(pane, &NotesPane::noteEditRequested, this, &ViewerWindow::editNote);
        return pane;
    });
    // Managing them is what the pane is for.
    m_manageBookmarks->setData(QStringLiteral("bookmarks"));
    // In the group it is treated like the other pane actions: its data is compared with the
    // current tab's name to check it, and createMenus() lists it under View as well as under
    // Bookmarks.
    m_paneActions->addAction(m_manageBookmarks);
    m_manageBookmarks->setCheckable(true);
    connect(m_manageBookmarks, &QAction::triggered, this,
            [this] { showPane(QStringLiteral("bookmarks")); });
    connect(m_addBookmark, &QAction::triggered, this, &ViewerWindow::addBookmark);
    connect(m_find, &QAction::triggered, this, [this] { findBar()->openBar(); });
    // With the bar closed, the key opens it instead of searching. The member is tested first
    // because it is null until findBar() has built the bar.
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

// Never returns null: the first call builds the bar and adds it at the end of the column, below
// the page, and the layout gives it a parent that owns it. Code that must not build it reads
// m_findBar instead.
FindBar *ViewerWindow::findBar()
{
    if (!m_findBar) {
        m_findBar = new FindBar(m_browser);
        m_pageColumn->addWidget(m_findBar);
    }
    return m_findBar;
}

void ViewerWindow::addBookmark()
{
    const QUrl url = m_browser->source();
    // Only a page of an open help file can be kept. For another scheme, or with no file open, the
    // action does nothing and says nothing.
    if (url.scheme() != u"qthelp" || !m_document->isOpen())
        return;
    // A page without a title is offered under the last part of its address: one ending in
    // /doc/start.html becomes "start.html".
    QString title = m_browser->documentTitle();
    if (title.isEmpty())
        title = url.fileName();
    const std::optional<QString> name = AddBookmarkDialog::askName(this, title);
    if (!name)
        return;
    Bookmark bookmark;
    bookmark.name = *name;
    bookmark.ns = m_document->namespaceName();
    bookmark.path = BookmarkManager::pathOf(url);
    bookmark.file = m_document->fileName();
    m_store->bookmarks().add(bookmark);
}

void ViewerWindow::annotate()
{
    const QUrl url = m_browser->source();
    if (url.scheme() != u"qthelp" || !m_document->isOpen())
        return;
    Note note;
    note.ns = m_document->namespaceName();
    note.path = TopicAddress::fromUrl(url).path;
    note.title = m_browser->documentTitle();
    if (note.title.isEmpty())
        note.title = url.fileName();
    // With text selected, the note is on that passage.
    const Passage passage = PassageAnchor::capture(m_browser->textCursor());
    note.quote = passage.quote;
    note.before = passage.before;
    note.after = passage.after;
    // The issue is stored with the note, so that issueOf() can still tell it when the contents no
    // longer list the topic. A topic without an issue of its own takes the file's.
    note.issue = m_document->issueOf(note.path);
    if (!note.issue.isValid())
        note.issue = m_document->fileIssue();
    // A new note starts with no text, and its passage, just taken from the page, is not lost.
    // editNote() passes the stored values in these places.
    const NoteEditor::Result result = NoteEditor::edit(this, {note.title, note.quote, false, {}, false});
    if (result.outcome == NoteEditor::Outcome::Saved) {
        note.text = result.text;
        // No mark is drawn here: the constructor ties the refresh of the marks to
        // NoteStore::changed.
        m_notes->add(note);
    }
}

TopicIssue ViewerWindow::issueOf(const Note &note) const
{
    // The open file's contents know best; a topic they no longer list keeps
    // the issue it was written in.
    const bool thisFile = m_document->isOpen() && note.ns == m_document->namespaceName();
    if (thisFile) {
        if (const TopicIssue issue = m_document->issueOf(note.path); issue.isValid())
            return issue;
    }
    // A note of another file gets its stored issue even if that is not valid, since the open
    // file's issue says nothing about it. For this file, a topic that is not listed falls back to
    // the note's issue, and only then to the file's.
    if (note.issue.isValid() || !thisFile)
        return note.issue;
    return m_document->fileIssue();
}

void ViewerWindow::editNote(const QString &id)
{
    // This is a copy, so a change of text reaches the store only through update(). An id the store
    // does not know ends the call before the editor opens.
    std::optional<Note> note = m_notes->note(id);
    if (!note)
        return;
    const NoteEditor::Result result = NoteEditor::edit(
        this, {note->title, note->quote, note->passageLost, note->text, true});
    // Saving without a change writes nothing: the first test fails on the equal text and the
    // second on the outcome.
    if (result.outcome == NoteEditor::Outcome::Saved && result.text != note->text) {
        note->text = result.text;
        m_notes->update(*note);
    } else if (result.outcome == NoteEditor::Outcome::Deleted) {
        m_notes->remove(id);
    }
}

void ViewerWindow::openNote(const QString &id)
{
    const std::optional<Note> note = m_notes->note(id);
    if (!note)
        return;
    const TopicAddress shown = TopicAddress::fromUrl(m_browser->source());
    // Set before either path, because refreshNoteMarks() reads it. With the topic already on
    // screen the refresh is called directly; otherwise it follows from the change of page that
    // openUrl() brings about.
    m_revealNote = id;
    if (shown.ns == note->ns && shown.path == note->path)
        refreshNoteMarks();
    else
        openUrl(note->url());
}

void ViewerWindow::refreshNoteMarks()
{
    // Cleared first, so that a change signalled during the work below can queue another refresh.
    m_marksPending = false;
    const QUrl url = m_browser->source();
    // Stays empty for a page outside the help file. Once the row is placed, an empty list still
    // goes on to setMarks(), or the marks of the topic before would stay.
    QList<Note> notes;
    if (url.scheme() == u"qthelp" && m_document->isOpen())
        notes = m_notes->notesOn(m_document->namespaceName(), TopicAddress::fromUrl(url).path);
    // Nothing is built for the notes until a topic has some.
    if (notes.isEmpty() && !m_noteRowPlaced) {
        m_revealNote.clear();
        return;
    }
    if (!m_noteRowPlaced) {
        // Position 0 puts the row above the browser. It is placed once and then stays in the
        // column.
        m_pageColumn->insertWidget(0, m_noteMarks->row());
        m_noteRowPlaced = true;
    }
    QList<NoteMarks::Mark> marks;
    for (const Note &note : std::as_const(notes))
        marks.append({note.id, note.text, {note.quote, note.before, note.after}});
    const QStringList lost = m_noteMarks->setMarks(marks);
    // Each note on a passage is reported, found or lost, so that one lost earlier can count as
    // found again. With notes a and b, where only b's passage is missing, the list is (a, false),
    // (b, true). Notes on the whole topic are left out.
    QList<QPair<QString, bool>> passages;
    for (const Note &note : std::as_const(notes)) {
        if (note.onPassage())
            passages.append({note.id, lost.contains(note.id)});
    }
    m_notes->setPassagesLost(passages);
    // Done after setMarks(), so that the note's mark is there to reveal, and then forgotten, or
    // each later refresh of the marks would reveal it again.
    if (!m_revealNote.isEmpty()) {
        m_noteMarks->revealPassage(m_revealNote);
        m_revealNote.clear();
    }
}

void ViewerWindow::exportNotes()
{
    const QString file = QFileDialog::getSaveFileName(
        this, tr("Export Notes"), QDir::home().filePath(QStringLiteral("hexlore-notes.json")),
        tr("Notes (*.json)"));
    // An empty name means that the reader cancelled the dialog.
    if (file.isEmpty())
        return;
    m_notes->notes();
    QString error;
    // Both values go into one arg() call, which replaces them in a single pass. With two calls, a
    // file name containing "%2" would be taken for the place of the error text.
    if (!m_notes->exportTo(file, &error))
        QMessageBox::warning(this, tr("Export Notes"),
                             tr("The notes could not be written to %1: %2.")
                                 .arg(QDir::toNativeSeparators(file), error));
}

void ViewerWindow::importNotes()
{
    const QString file = QFileDialog::getOpenFileName(this, tr("Import Notes"), QDir::homePath(),
                                                      tr("Notes (*.json)"));
    if (file.isEmpty())
        return;
    // An error ends the import with a warning; the counts are used only without one.
    const NoteStore::ImportResult result = m_notes->importFrom(file);
    if (!result.error.isEmpty()) {
        QMessageBox::warning(this, tr("Import Notes"),
                             tr("No notes were imported from %1: %2.")
                                 .arg(QDir::toNativeSeparators(file), result.error));
        return;
    }
    const QString added = result.added == 1 ? tr("1 note imported.")
                                            : tr("%1 notes imported.").arg(result.added);
    // Stays empty when no note was there already. 1 added and 3 there gives "1 note imported. 3
    // notes were there already."; 2 added and 0 there leaves a space after the first sentence,
    // which trimmed() removes.
    QString there;
    if (result.alreadyThere == 1)
        there = tr("1 note was there already.");
    else if (result.alreadyThere > 1)
        there = tr("%1 notes were there already.").arg(result.alreadyThere);
    QMessageBox::information(this, tr("Import Notes"), QStringList{added, there}.join(u' ').trimmed());
}

void ViewerWindow::showNewTopics()
{
    // An empty address means that no topic was chosen, and the page stays as it is.
    const QUrl url = NewTopicsDialog::choose(this, m_newTopics->topics());
    if (!url.isEmpty())
        openUrl(url);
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
    file->addActions({m_exportNotes, m_importNotes});
    file->addSeparator();
    file->addAction(m_close);

    QMenu *edit = bar->addMenu(tr("&Edit"));
    edit->addActions({m_copy, m_selectAll});
    edit->addSeparator();
    edit->addActions({m_find, m_findNext, m_findPrevious});
    edit->addSeparator();
    edit->addAction(m_annotate);

    QMenu *view = bar->addMenu(tr("&View"));
    view->addActions({m_zoomIn, m_zoomOut, m_actualSize});
    view->addSeparator();
    view->addAction(m_showPanes);
    view->addSeparator();
    // From here on addPaneAction() adds to the menu itself. The actions made before, when this was
    // null, are added by the loop: Contents, Index, Search, Notes and Manage Bookmarks, in the
    // order they joined the group.
    m_viewMenu = view;
    for (QAction *show : m_paneActions->actions())
        view->addAction(show);

    QMenu *go = bar->addMenu(tr("&Go"));
    go->addActions({m_back, m_forward, m_home});
    go->addSeparator();
    go->addAction(m_newTopicsAction);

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
    // The handler of currentChanged in createActions() compares this with the current tab's name
    // to check the right entry.
    show->setData(name);
    show->setShortcut(key);
    show->setCheckable(true);
    // That handler runs only when the tab changes, so the action of a pane that is current
    // already, as Contents is at start, has to be checked here.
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
    // Checking the action shows the side panes if they were hidden, through its toggled signal; if
    // it is checked already, nothing happens.
    m_showPanes->setChecked(true);
    m_panes->showPane(name);
    // Asked for after showPane(), which may have to build the pane first. Without a pane of that
    // name the focus stays where it is.
    QWidget *pane = m_panes->pane(name);
    if (!pane)
        return nullptr;
    // The reader asked for it: the keys go there.
    if (auto *known = dynamic_cast<Pane *>(pane)) {
        known->focusPane();
        return pane;
    }
    // A pane that takes no focus itself hands it to its first control.
    QWidget *target = pane;
    // TabFocus is one bit that StrongFocus and WheelFocus contain too, so these pass the test,
    // while ClickFocus and NoFocus do not.
    if (!(pane->focusPolicy() & Qt::TabFocus) && !pane->focusProxy()) {
        // Takes the first child that accepts Tab and is not hidden within the pane. isVisibleTo()
        // also holds while the window itself is not shown yet. If no child fits, the pane remains
        // the target.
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
        // The button takes its text, tool tip and enabled state from the action and triggers it,
        // so it needs no wiring of its own.
        button->setDefaultAction(action);
        button->setArrowType(arrow);
        // A text-only button would not show its arrow, so Back and Forward have their text beside
        // it.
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

void ViewerWindow::closeEvent(QCloseEvent *event)
{
    // A state file that cannot be written is said now, before the window goes.
    m_notices->setClosing();
    m_navigation->saveLastTopic();
    m_store->seenTopics().saveFirstIssues();
    // The geometry is taken while the window and its panes are still on the screen, before the
    // base class handles the event.
    m_store->saveWindow(WindowGeometry::capture(this, m_splitter, m_panes));
    QMainWindow::closeEvent(event);
}

bool ViewerWindow::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sees the event before the viewport has painted, so the refresh is queued to run
    // after it. It is needed once only and removes itself; from then on the constructor's
    // marksLater queues the refreshes. The event is passed on, or the page would stay blank.
    if (!m_pagePainted && watched == m_browser->viewport() && event->type() == QEvent::Paint) {
        m_pagePainted = true;
        m_browser->viewport()->removeEventFilter(this);
        if (m_marksPending)
            QTimer::singleShot(0, this, &ViewerWindow::refreshNoteMarks);
    }
    return QMainWindow::eventFilter(watched, event);
}

void ViewerWindow::showRequest(const HelpRequest &request)
{
    bringToFront();
    m_navigation->showRequest(request);
}

void ViewerWindow::openUrl(const QUrl &url)
{
    m_navigation->showTopic(url);
}

void ViewerWindow::updateZoomActions()
{
    m_zoomIn->setEnabled(m_zoom->canZoomIn());
    m_zoomOut->setEnabled(m_zoom->canZoomOut());
    m_actualSize->setEnabled(m_zoom->percent() != ZoomController::kActualSize);
}

void ViewerWindow::bringToFront()
{
    // Clears only the minimized bit, so a maximized window comes back maximized.
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

QTreeView *ViewerWindow::contentsTree() const
{
    // The conversion to QTreeView needs the full ContentsPane type, which the header only
    // declares.
    return m_contents;
}
