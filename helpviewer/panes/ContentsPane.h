#pragma once

#include "panes/Pane.h"

#include <QTreeView>
#include <QUrl>

class HelpDocument;
class NewTopicMarks;
class NewTopics;
class QTextBrowser;

// The Contents pane: the help file's table of contents, which keeps itself
// in step with the page shown (the entry for the page, or for its anchor,
// is the current one) and opens the topic the reader chooses. Topics new
// since the last issue the reader read carry a mark (NewTopics).
class ContentsPane : public QTreeView, public Pane
{
    Q_OBJECT

public:
    ContentsPane(HelpDocument *document, QTextBrowser *page, QWidget *parent = nullptr);

    void focusPane() override;

    // Marks the new topics from now on, once there are any.
    void showNewTopics(NewTopics *newTopics);

Q_SIGNALS:
    void topicChosen(const QUrl &url);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void followPage(const QUrl &url);
    void onContentsReady();
    void onActivated(const QModelIndex &index);
    void addMarks(NewTopics *newTopics);
    QModelIndex shown(const QModelIndex &entry) const;

    HelpDocument *m_document;
    QTextBrowser *m_page;
    NewTopicMarks *m_marks = nullptr;
    // The pane finds its place once it is on the screen: in an archive of
    // thousands of entries, looking the page up is not worth a later start.
    bool m_painted = false;
    bool m_followPending = false;
};
