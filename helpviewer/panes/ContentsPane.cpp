/*
 * Shows the table of contents as a tree and keeps its current entry in step with the page. A click
 * or activation goes out as topicChosen; the page's sourceChanged comes back through followPage(),
 * which only moves the current entry and so starts no new request. The view begins on the plain
 * contents model and changes to a marking model once there are new topics, so indexes must be
 * translated between the two: shown() on the way in, mapToSource() on the way out.
 */
#include "panes/ContentsPane.h"

#include "document/ContentsModel.h"
#include "document/HelpDocument.h"
#include "panes/NewTopicDelegate.h"
#include "panes/NewTopicMarks.h"
#include "panes/NewTopics.h"

#include <QHeaderView>
#include <QTextBrowser>
#include <QTimer>

#include <utility>

ContentsPane::ContentsPane(HelpDocument *document, QTextBrowser *page, QWidget *parent)
    : QTreeView(parent), m_document(document), m_page(page)
{
    setObjectName(QStringLiteral("contentsTree"));
    setAccessibleName(tr("Contents"));
    setModel(document->contentModel());
    setHeaderHidden(true);
    setUniformRowHeights(true);
    // Long titles scroll sideways instead of being cut short.
    header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    header()->setStretchLastSection(false);
    setFrameShape(QFrame::NoFrame);

    connect(this, &QTreeView::activated, this, &ContentsPane::onActivated);
    connect(this, &QTreeView::clicked, this, &ContentsPane::onActivated);
    connect(page, &QTextBrowser::sourceChanged, this, &ContentsPane::followPage);
    connect(document, &HelpDocument::contentsReady, this, &ContentsPane::onContentsReady);
}

void ContentsPane::focusPane()
{
    setFocus(Qt::ShortcutFocusReason);
}

void ContentsPane::showNewTopics(NewTopics *newTopics)
{
    // The marks come with the first new topic: a file with none, as on
    // every first start, costs the pane nothing.
    connect(newTopics, &NewTopics::changed, this, [this, newTopics] {
        // changed may come again; m_marks makes sure the model is replaced only once.
        if (!m_marks && !newTopics->topics().isEmpty())
            addMarks(newTopics);
    });
}

void ContentsPane::addMarks(NewTopics *newTopics)
{
    // Another model for the view: the entries open now stay open.
    QList<QPersistentModelIndex> open;
    // The invalid index stands for the root. Only expanded entries are descended into, so one left
    // open under a closed parent is not remembered.
    QList<QModelIndex> pending{QModelIndex()};
    ContentsModel *contents = m_document->contentModel();
    while (!pending.isEmpty()) {
        const QModelIndex parent = pending.takeLast();
        for (int row = 0; row < contents->rowCount(parent); ++row) {
            const QModelIndex entry = contents->index(row, 0, parent);
            if (isExpanded(entry)) {
                open.append(entry);
                pending.append(entry);
            }
        }
    }
    m_marks = new NewTopicMarks(contents, newTopics, this);
    // Setting a model drops the view's expanded and current entries, which is why both are
    // restored below.
    setModel(m_marks);
    setItemDelegate(new NewTopicDelegate(this));
    for (const QPersistentModelIndex &entry : std::as_const(open))
        expand(m_marks->mapFromSource(entry));
    followPage(m_page->source());
}

QModelIndex ContentsPane::shown(const QModelIndex &entry) const
{
    return m_marks ? m_marks->mapFromSource(entry) : entry;
}

void ContentsPane::onContentsReady()
{
    expandToDepth(0);
    followPage(m_page->source());
}

void ContentsPane::onActivated(const QModelIndex &index)
{
    const QUrl url =
            m_document->contentModel()->urlAt(m_marks ? m_marks->mapToSource(index) : index);
    // Entries without an address and the page already shown are passed over.
    if (!url.isEmpty() && url != m_page->source())
        Q_EMIT topicChosen(url);
}

void ContentsPane::followPage(const QUrl &url)
{
    // Before the first paint the request is only noted; its address is not kept, as paintEvent()
    // asks the page for its source at that time.
    if (!m_painted) {
        m_followPending = true;
        return;
    }
    if (url.scheme() != u"qthelp" || !m_document->hasContents()) {
        clearSelection();
        return;
    }
    // Prefer the entry for exactly this place (an anchor has its own entry),
    // else the entry of its page.
    const QModelIndex entry = m_document->contentModel()->find(url);
    if (entry.isValid())
        setCurrentIndex(shown(entry));
    else
        clearSelection();
}

void ContentsPane::paintEvent(QPaintEvent *event)
{
    QTreeView::paintEvent(event);
    // True at the first paint only, and only if a request was noted. The lookup waits for the
    // event loop, so the current entry does not change in the middle of painting.
    if (!std::exchange(m_painted, true) && std::exchange(m_followPending, false)) {
        QTimer::singleShot(0, this, [this] { followPage(m_page->source()); });
    }
}
