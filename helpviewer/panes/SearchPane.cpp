#include "panes/SearchPane.h"

#include "document/HelpDocument.h"
#include "panes/NoteSearch.h"
#include "panes/SearchResultDelegate.h"
#include "search/SearchIndex.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QListView>
#include <QStandardItemModel>
#include <QTextLayout>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// Off by default; the end-to-end tests switch it on to learn what the pane
// found and opened.
Q_LOGGING_CATEGORY(lcSearch, "hexlore.help.search", QtWarningMsg)

namespace {

// Long enough to skip the letters of a word typed at speed, short enough
// to feel immediate.
constexpr int kDebounceMs = 150;
// Results listed; the status line tells how many matched in all.
constexpr int kMaxResults = 50;
// Notes are fewer; more than these would push the topics out of view.
constexpr int kMaxNotes = 20;

// A snippet's text without its marks.
QString plainSnippet(const QString &html)
{
    QList<QTextLayout::FormatRange> marks;
    return SearchResultDelegate::snippetText(html, QTextCharFormat(), &marks);
}

// A topic found. Its snippet is made when it is first asked for, by the
// delegate as the row comes into view or by a screen reader: of fifty
// results a reader sees a dozen, and each snippet reads its page's text.
class ResultItem : public QStandardItem
{
public:
    ResultItem(SearchIndex *index, const SearchIndex::Result &result,
               std::shared_ptr<const SearchQuery> query, const QString &place)
        : QStandardItem(result.title), m_index(index), m_result(result),
          m_query(std::move(query)), m_place(place)
    {
        setData(result.url, SearchResultDelegate::UrlRole);
        setData(place, SearchResultDelegate::PlaceRole);
    }

    QVariant data(int role) const override
    {
        if (role != SearchResultDelegate::SnippetRole && role != Qt::AccessibleDescriptionRole)
            return QStandardItem::data(role);
        if (!m_made) {
            m_made = true;
            if (m_result.snippetHtml.isEmpty() && m_index)
                m_result.snippetHtml = m_index->snippet(m_result, *m_query);
        }
        if (role == SearchResultDelegate::SnippetRole)
            return m_result.snippetHtml;
        // What a screen reader says: the title, then the place and the text.
        return QStringLiteral("%1. %2. %3")
                .arg(m_result.title, m_place, plainSnippet(m_result.snippetHtml));
    }

private:
    QPointer<SearchIndex> m_index;
    mutable SearchIndex::Result m_result;
    std::shared_ptr<const SearchQuery> m_query;
    QString m_place;
    mutable bool m_made = false;
};

} // namespace

SearchPane::SearchPane(HelpDocument *document, QWidget *parent)
    : QWidget(parent)
    , m_document(document)
    , m_index(new SearchIndex(document, this))
    , m_field(new QLineEdit)
    , m_status(new QLabel)
    , m_results(new QListView)
    , m_model(new QStandardItemModel(this))
    , m_debounce(new QTimer(this))
{
    setObjectName(QStringLiteral("searchPane"));
    m_field->setObjectName(QStringLiteral("searchField"));
    m_field->setPlaceholderText(tr("Search all topics"));
    m_field->setClearButtonEnabled(true);
    m_field->setAccessibleName(tr("Search"));
    m_field->installEventFilter(this);

    m_status->setObjectName(QStringLiteral("searchStatus"));
    m_status->setWordWrap(true);
    m_status->setTextFormat(Qt::PlainText);

    m_results->setObjectName(QStringLiteral("searchResults"));
    m_results->setAccessibleName(tr("Search results"));
    m_results->setModel(m_model);
    m_results->setItemDelegate(new SearchResultDelegate(m_results));
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setUniformItemSizes(true);
    m_results->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_results->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(m_field);
    layout->addWidget(m_status);
    layout->addWidget(m_results, 1);
    setFocusProxy(m_field);

    m_debounce->setSingleShot(true);
    m_debounce->setInterval(kDebounceMs);
    connect(m_debounce, &QTimer::timeout, this, &SearchPane::search);
    connect(m_field, &QLineEdit::textChanged, m_debounce, qOverload<>(&QTimer::start));
    connect(m_results, &QListView::activated, this,
            [this](const QModelIndex &index) { openRow(index.row()); });
    connect(m_index, &SearchIndex::progressChanged, this, [this] {
        if (m_waiting)
            showProgress();
    });
    connect(m_index, &SearchIndex::ready, this, &SearchPane::onIndexReady);
    connect(document, &HelpDocument::contentsReady, this, &SearchPane::onContentsReady);
}

void SearchPane::focusField()
{
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
}

void SearchPane::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The first showing starts the index, so it is likely ready by the time
    // the reader has typed a word.
    m_index->update();
}

void SearchPane::search()
{
    m_debounce->stop();
    m_index->update();
    const SearchQuery query = SearchQuery::parse(m_field->text());
    if (query.isEmpty()) {
        m_waiting = false;
        m_openWhenReady = false;
        m_model->clear();
        m_shown = query;
        // Text but no term in it (punctuation only) finds nothing.
        m_status->setText(m_field->text().trimmed().isEmpty() ? QString() : tr("No results"));
        return;
    }
    if (!m_index->isReady()) {
        m_waiting = !m_index->hasFailed();
        m_model->clear();
        qCInfo(lcSearch) << "waiting for the index";
        if (m_waiting)
            showProgress();
        else
            m_status->setText(tr("Search is not available: the search index could not be "
                                 "written to the cache folder."));
        return;
    }
    m_waiting = false;
    int total = 0;
    const QList<SearchIndex::Result> results = m_index->search(query, kMaxResults, &total, 0);
    if (!m_index->isReady()) {
        // The index turned out damaged and is being built again.
        m_waiting = true;
        showProgress();
        return;
    }
    if (m_places.isEmpty() && m_document->hasContents())
        m_places.build(m_document->contentModel());

    m_shown = query;
    m_model->clear();
    const auto shared = std::make_shared<const SearchQuery>(query);
    // All rows in one insertion: the list lays itself out once.
    QList<QStandardItem *> rows;
    rows.reserve(results.size());
    for (const SearchIndex::Result &result : results)
        rows.append(new ResultItem(m_index, result, shared, m_places.placeOf(result.url)));
    // The reader's notes that hold the words, after the topics, marked as
    // the reader's own.
    const QList<NoteSearch::Hit> notes =
            m_notes ? NoteSearch::find(*m_notes, m_field->text(), kMaxNotes) : QList<NoteSearch::Hit>();
    for (const NoteSearch::Hit &note : notes) {
        auto *item = new QStandardItem(tr("Your note: %1").arg(note.title));
        item->setData(note.url, SearchResultDelegate::UrlRole);
        item->setData(note.id, SearchResultDelegate::NoteIdRole);
        item->setData(tr("Your notes"), SearchResultDelegate::PlaceRole);
        item->setData(note.text.toHtmlEscaped(), SearchResultDelegate::SnippetRole);
        item->setData(tr("Your note on %1. %2").arg(note.title, note.text),
                      Qt::AccessibleDescriptionRole);
        rows.append(item);
    }
    m_model->invisibleRootItem()->appendRows(rows);
    qCInfo(lcSearch).noquote() << "results" << total
                               << (results.isEmpty() ? QString() : results.first().url.toString())
                               << "notes" << notes.size();
    if (total == 0 && !notes.isEmpty())
        m_status->setText(notes.size() == 1 ? tr("1 of your notes")
                                            : tr("%1 of your notes").arg(notes.size()));
    else if (total == 0)
        m_status->setText(tr("No results"));
    else if (total > results.size())
        m_status->setText(tr("%1 results, the best %2 shown").arg(total).arg(results.size()));
    else if (total == 1)
        m_status->setText(tr("1 result"));
    else
        m_status->setText(tr("%1 results").arg(total));
    if (m_model->rowCount() > 0)
        m_results->scrollToTop();
    if (std::exchange(m_openWhenReady, false) && m_model->rowCount() > 0)
        openRow(0);
}

void SearchPane::showProgress()
{
    const int total = m_index->filesTotal();
    if (total > 0) {
        m_status->setText(tr("Preparing the search index: %1 %. Your search runs when it is "
                             "ready.")
                                  .arg(100 * m_index->filesDone() / total));
    } else {
        m_status->setText(tr("Preparing the search index. Your search runs when it is ready."));
    }
}

void SearchPane::onIndexReady()
{
    if (m_waiting)
        search();
}

void SearchPane::onContentsReady()
{
    // Another help file may have been opened: search it for the same text.
    if (!m_field->text().trimmed().isEmpty() && isVisible())
        m_debounce->start();
    m_places = SearchPlaces();
    m_places.build(m_document->contentModel());
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row);
        item->setData(m_places.placeOf(item->data(SearchResultDelegate::UrlRole).toUrl()),
                      SearchResultDelegate::PlaceRole);
    }
}

void SearchPane::openRow(int row)
{
    const QStandardItem *item = m_model->item(row);
    if (!item)
        return;
    m_results->setCurrentIndex(m_model->index(row, 0));
    qCInfo(lcSearch).noquote() << "opened" << item->data(SearchResultDelegate::UrlRole).toUrl().toString();
    if (const QString note = item->data(SearchResultDelegate::NoteIdRole).toString(); !note.isEmpty()) {
        Q_EMIT noteOpened(note);
        return;
    }
    Q_EMIT resultOpened(item->data(SearchResultDelegate::UrlRole).toUrl(), m_shown.typedTerms());
}

void SearchPane::openChosen()
{
    // Enter before the pause ran out searches at once; before the index is
    // ready it opens the best result when there is one.
    if (m_debounce->isActive() || m_waiting)
        search();
    if (m_waiting) {
        m_openWhenReady = true;
        return;
    }
    const QModelIndex current = m_results->currentIndex();
    openRow(current.isValid() ? current.row() : 0);
}

void SearchPane::moveCurrent(int step)
{
    if (m_debounce->isActive())
        search();
    const int rows = m_model->rowCount();
    if (rows == 0)
        return;
    const QModelIndex current = m_results->currentIndex();
    const int row = current.isValid() ? std::clamp(current.row() + step, 0, rows - 1)
                                      : (step > 0 ? 0 : rows - 1);
    m_results->setCurrentIndex(m_model->index(row, 0));
    m_results->scrollTo(m_model->index(row, 0));
}

bool SearchPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        switch (key->key()) {
        case Qt::Key_Down:
            moveCurrent(1);
            return true;
        case Qt::Key_Up:
            moveCurrent(-1);
            return true;
        case Qt::Key_PageDown:
        case Qt::Key_PageUp: {
            const int rows = std::max(1, m_results->viewport()->height() / 60);
            moveCurrent(key->key() == Qt::Key_PageDown ? rows : -rows);
            return true;
        }
        case Qt::Key_Return:
        case Qt::Key_Enter:
            openChosen();
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
