#pragma once

#include "HelpRequest.h"

#include <QMainWindow>
#include <QUrl>

class HelpBrowser;
class HelpDocument;
class QAction;
class QTreeView;

// The viewer's one window: the contents tree beside the topic, Back and
// Forward. It carries out requests, whether from this process's command line
// or handed over by a later start.
class ViewerWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit ViewerWindow(HelpDocument *document, QWidget *parent = nullptr);

    void showRequest(const HelpRequest &request);

    HelpBrowser *browser() const { return m_browser; }
    QTreeView *contentsTree() const { return m_contents; }

    // Window title when no help file could be opened.
    static QString viewerName();

private:
    void openLink(const QUrl &link);
    void showTopic(const QUrl &url);
    void showDefaultTopic();
    void showMessage(const QString &heading, const QString &documentName, const QString &bodyHtml);
    void onSourceChanged(const QUrl &url);
    void onContentsReady();
    void onContentsActivated(const QModelIndex &index);
    void selectInContents(const QUrl &url);
    void bringToFront();

    HelpDocument *m_document;
    HelpBrowser *m_browser;
    QTreeView *m_contents;
    QAction *m_back;
    QAction *m_forward;
    // A whole-file request waits for the table of contents to find the
    // first topic.
    bool m_defaultTopicPending = false;
    // The topic of the open file the reader saw last, to return to.
    QUrl m_lastTopic;
};
