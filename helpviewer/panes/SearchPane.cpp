#include "panes/SearchPane.h"

#include "document/HelpDocument.h"
#include "panes/NoteSearch.h"
#include "panes/SearchResultDelegate.h"
#include "search/SearchIndex.h"

#include <QKeyEvent>
#include <QLoggingCategory>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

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

// A snippet's text without its marks. Snippets are plain text escaped
// with <b> around hits (SearchSnippet); a document for each of fifty
// results would cost more than the search itself.
QString plainSnippet(QString html)
{
    html.remove(QStringLiteral("<b>"));
    html.remove(QStringLiteral("</b>"));
    html.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
    html.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
    html.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
    html.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    html.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return html;
}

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
    const QList<SearchIndex::Result> results = m_index->search(query, kMaxResults, &total);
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
    for (const SearchIndex::Result &result : results) {
        auto *item = new QStandardItem(result.title);
        item->setData(result.url, SearchResultDelegate::UrlRole);
        item->setData(m_places.placeOf(result.url), SearchResultDelegate::PlaceRole);
        item->setData(result.snippetHtml, SearchResultDelegate::SnippetRole);
        // What a screen reader says: the title, then the place and the text.
        item->setData(QStringLiteral("%1. %2. %3")
                              .arg(result.title, m_places.placeOf(result.url),
                                   plainSnippet(result.snippetHtml)),
                      Qt::AccessibleDescriptionRole);
        m_model->appendRow(item);
    }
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
        m_model->appendRow(item);
    }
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
