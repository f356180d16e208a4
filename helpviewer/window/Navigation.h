#pragma once

#include "handover/HelpRequest.h"
#include "store/BookmarkManager.h"

#include <QObject>
#include <QUrl>

class HelpBrowser;
class HelpDocument;
class ViewerStore;

// Where the reader goes, in one place: requests from the command line or a
// later start, links, contents, index, search hits and bookmarks all end
// here. It opens another help file in one way only (openDocument), keeps
// the last topic read per help file, and shows an error page in place of
// anything missing.
class Navigation : public QObject
{
    Q_OBJECT

public:
    enum class Missing { Link, Bookmark };

    Navigation(HelpDocument *document, HelpBrowser *browser, ViewerStore *store,
               QObject *parent = nullptr);

    void showRequest(const HelpRequest &request);
    // A topic of the open document; a page it does not have gets an error page.
    void showTopic(const QUrl &url, Missing missing = Missing::Link);
    // A link on the page, resolved against it; other schemes go to the desktop.
    void openLink(const QUrl &link);
    void openBookmark(const Bookmark &bookmark);
    void showHome();
    // Into the store, for the next start.
    void saveLastTopic();

Q_SIGNALS:
    // The window's title for what is shown now.
    void titleChanged(const QString &title);

private:
    bool openDocument(const QString &file);
    void showLastOrDefaultTopic();
    void showDefaultTopic();
    void showMissingFile(const QString &file, const QString &reason);
    void onContentsReady();
    void onSourceChanged(const QUrl &url);

    HelpDocument *m_document;
    HelpBrowser *m_browser;
    ViewerStore *m_store;
    // A whole-file request waits for the table of contents to find the
    // first topic.
    bool m_defaultTopicPending = false;
    // The topic of the open file the reader saw last, to return to.
    QUrl m_lastTopic;
};
