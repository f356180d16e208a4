#pragma once

#include "handover/HelpRequest.h"

#include "panes/PaneTabs.h"

#include <QMainWindow>
#include <QUrl>
#include <memory>

class ContentsPane;
class FindBar;
class HelpBrowser;
class HelpDocument;
class QAction;
class QActionGroup;
class QKeySequence;
class QMenu;
class QSplitter;
class QTreeView;
class QVBoxLayout;
class Navigation;
class NoteMarks;
class NoteStore;
struct Note;
struct TopicIssue;
class NewTopics;
class ViewerNotices;
class ViewerStore;
class ZoomController;

// The window: the viewer's one window, wiring only. The side panes beside
// the topic, the menus, the tool bar and the keys; each reading tool is a
// class of its own (panes/), where the reader goes is Navigation's, what is
// kept is ViewerStore's, and where the window goes is WindowGeometry's.
class ViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ViewerWindow(HelpDocument *document, QWidget *parent = nullptr);
    ~ViewerWindow() override;

    void showRequest(const HelpRequest &request);
    // Shows a topic of the open document; a page it does not have gets the
    // viewer's error page.
    void openUrl(const QUrl &url);

    HelpBrowser *browser() const { return m_browser; }
    QTreeView *contentsTree() const;
    PaneTabs *paneTabs() const { return m_panes; }
    ZoomController *zoom() const { return m_zoom; }
    NewTopics *newTopics() const { return m_newTopics; }

    // Window title when no help file could be opened.
    static QString viewerName();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void createActions();
    void createMenus();
    void wireTools();
    FindBar *findBar();
    void addBookmark();
    // The reader's notes: Annotate, a note opened from its mark or the
    // Notes pane, the marks of the topic shown, export and import.
    void annotate();
    void editNote(const QString &id);
    TopicIssue issueOf(const Note &note) const;
    void openNote(const QString &id);
    void refreshNoteMarks();
    void exportNotes();
    void importNotes();
    void showNewTopics();
    // A side pane built the first time it is shown, with its entry and key
    // in the View menu: one call per pane.
    void addLazyPane(const QString &title, const QString &name, const QKeySequence &key,
                     PaneTabs::Factory factory);
    // An entry in the View menu, with its key, that shows the pane.
    QAction *addPaneAction(const QString &name, const QString &text, const QKeySequence &key);
    QWidget *showPane(const QString &name);
    QWidget *createToolBar();
    void updateZoomActions();
    void bringToFront();

    // Set before anything reads the settings store, so that its reports
    // reach the reader.
    std::unique_ptr<ViewerNotices> m_notices;
    std::unique_ptr<ViewerStore> m_store;
    HelpDocument *m_document;
    HelpBrowser *m_browser;
    Navigation *m_navigation;
    ContentsPane *m_contents;
    PaneTabs *m_panes;
    QSplitter *m_splitter;
    QVBoxLayout *m_pageColumn;
    ZoomController *m_zoom;
    // Read from the disk when the first topic's marks are asked for.
    std::unique_ptr<NoteStore> m_notes;
    NoteMarks *m_noteMarks;
    QString m_revealNote;
    bool m_marksPending = false;
    bool m_noteRowPlaced = false;
    // The notes wait for the first topic to be on the screen.
    bool m_pagePainted = false;
    NewTopics *m_newTopics;

    // The tools made on first use.
    FindBar *m_findBar = nullptr;

    QAction *m_print = nullptr;
    QAction *m_printPreview = nullptr;
    QAction *m_close = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_find = nullptr;
    QAction *m_findNext = nullptr;
    QAction *m_findPrevious = nullptr;
    QAction *m_zoomIn = nullptr;
    QAction *m_zoomOut = nullptr;
    QAction *m_actualSize = nullptr;
    QAction *m_showPanes = nullptr;
    QActionGroup *m_paneActions = nullptr;
    QMenu *m_viewMenu = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    QAction *m_newTopicsAction = nullptr;
    QAction *m_addBookmark = nullptr;
    QAction *m_manageBookmarks = nullptr;
    QAction *m_annotate = nullptr;
    QAction *m_exportNotes = nullptr;
    QAction *m_importNotes = nullptr;
};
