#pragma once

#include "document/HelpFile.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QUrl>

class HelpDocument;
class QTextBrowser;
class SeenTopics;

// What's new: the topics of the open help file the reader has not seen
// (SeenTopics), which the Contents pane marks and Go > New Topics lists.
// A topic stops being new once the page shows it.
//
// Worked out once the page of a newly opened file has been painted, never
// before it: a start shows its topic first. Until then nothing is new.
class NewTopics : public QObject
{
    Q_OBJECT

public:
    NewTopics(HelpDocument *document, QTextBrowser *page, SeenTopics *seen,
              QObject *parent = nullptr);

    // A contents entry's address: whether it is new.
    bool isNew(const QUrl &url) const { return m_urls.contains(url); }
    // The new topics in the order of the contents, each with its title.
    QList<KeywordTopic> topics() const { return m_topics; }
    // True once the open file's new topics are known.
    bool isReady() const { return m_ready; }

Q_SIGNALS:
    // The new topics, or whether they are known, changed.
    void changed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onContentsReady();
    void onPageShown(const QUrl &url);
    void update();
    bool markSeen(const QUrl &url);

    HelpDocument *m_document;
    QTextBrowser *m_page;
    QObject *m_viewport;
    SeenTopics *m_seen;
    bool m_ready = false;
    bool m_updateScheduled = false;
    QList<KeywordTopic> m_topics;
    QSet<QUrl> m_urls;
    // Each new topic's address as SeenTopics keeps it, and its entries'.
    QHash<QString, QList<QUrl>> m_byAddress;
    // Pages shown before the new topics were known.
    QList<QUrl> m_shownEarly;
};
