#include "panes/IndexPane.h"

#include "document/ContentsModel.h"
#include "document/HelpDocument.h"
#include "panes/TopicChooser.h"

#include <QApplication>
#include <QCollator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSet>
#include <QStringListModel>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

// A keyword that is nothing but a number is a topic's context number, there
// for the program that asks for topics by number, not for a reader. A
// keyword declared with an id and no name has an empty name.
bool isReaderEntry(const QString &keyword)
{
    const QString name = keyword.trimmed();
    return !name.isEmpty() &&
           !std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); });
}

// The table of contents' titles by address: they name a section of a page
// where the page's own title names only the page.
void collectTitles(const ContentsModel *model, const QModelIndex &parent,
                   QHash<QUrl, QString> *titles)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (!titles->contains(model->urlAt(index)))
            titles->insert(model->urlAt(index), model->titleAt(index));
        collectTitles(model, index, titles);
    }
}

} // namespace

IndexPane::IndexPane(HelpDocument *document, QWidget *parent)
    : QWidget(parent), m_document(document), m_filter(new QLineEdit), m_list(new QListView),
      m_message(new QLabel), m_model(new QStringListModel(this))
{
    setObjectName(QStringLiteral("indexPane"));
    m_filter->setObjectName(QStringLiteral("indexFilter"));
    m_list->setObjectName(QStringLiteral("indexList"));
    m_message->setObjectName(QStringLiteral("indexMessage"));

    auto *label = new QLabel(tr("&Look for:"));
    label->setBuddy(m_filter);
    m_filter->setAccessibleName(tr("Look for index entry"));
    m_filter->setPlaceholderText(tr("Type a keyword"));
    m_filter->setClearButtonEnabled(true);
    m_list->setAccessibleName(tr("Index entries"));
    m_list->setModel(m_model);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setUniformItemSizes(true);
    m_message->setWordWrap(true);
    m_message->setTextFormat(Qt::PlainText);
    m_message->hide();

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(label);
    column->addWidget(m_filter);
    column->addWidget(m_list, 1);
    column->addWidget(m_message);

    connect(m_filter, &QLineEdit::textChanged, this, &IndexPane::applyFilter);
    connect(m_filter, &QLineEdit::returnPressed, this, [this] {
        QModelIndex current = m_list->currentIndex();
        if (!current.isValid())
            current = m_model->index(0, 0);
        openEntry(current);
    });
    // Enter, and a double-click (or a single one where the desktop says so).
    connect(m_list, &QListView::activated, this, &IndexPane::openEntry);
    m_filter->installEventFilter(this);

    // Each file the document opens brings its own keywords.
    connect(document, &HelpDocument::contentsReady, this, &IndexPane::readKeywords);
    readKeywords();
}

void IndexPane::focusFilter()
{
    m_filter->setFocus(Qt::OtherFocusReason);
    m_filter->selectAll();
}

QStringList IndexPane::entries() const
{
    return m_model->stringList();
}

void IndexPane::readKeywords()
{
    QSet<QString> seen;
    m_keywords.clear();
    for (const QString &keyword : m_document->keywords()) {
        if (isReaderEntry(keyword) && !seen.contains(keyword)) {
            seen.insert(keyword);
            m_keywords.append(keyword);
        }
    }
    // As a reader sorts: case and accents aside, numbers by their value. The
    // C locale would sort by character codes ("Z" before "É", "10" before
    // "2"); the common order of the languages stands in for it.
    QLocale locale;
    if (locale.language() == QLocale::C)
        locale = QLocale(QLocale::English, QLocale::UnitedStates);
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(true);
    std::stable_sort(
        m_keywords.begin(), m_keywords.end(),
        [&collator](const QString &a, const QString &b) { return collator.compare(a, b) < 0; });
    applyFilter();
}

void IndexPane::applyFilter()
{
    const QString wanted = m_filter->text().trimmed();
    const QString current = m_list->currentIndex().data().toString();
    QStringList shown;
    if (wanted.isEmpty()) {
        shown = m_keywords;
    } else {
        QStringList inside;
        for (const QString &keyword : std::as_const(m_keywords)) {
            if (keyword.startsWith(wanted, Qt::CaseInsensitive))
                shown.append(keyword);
            else if (keyword.contains(wanted, Qt::CaseInsensitive))
                inside.append(keyword);
        }
        shown += inside;
    }
    m_model->setStringList(shown);

    // While typing, the best entry is the current one, ready for Enter.
    int row = 0;
    if (wanted.isEmpty() && !current.isEmpty())
        row = std::max(0, int(shown.indexOf(current)));
    if (!shown.isEmpty()) {
        const QModelIndex index = m_model->index(row, 0);
        m_list->setCurrentIndex(index);
        m_list->scrollTo(index, QAbstractItemView::PositionAtTop);
    }

    if (shown.isEmpty() && !wanted.isEmpty())
        m_message->setText(tr("No entry contains \u201c%1\u201d.").arg(wanted));
    else if (shown.isEmpty() && m_document->isOpen())
        m_message->setText(tr("This help file has no index."));
    m_message->setVisible(shown.isEmpty() && (m_document->isOpen() || !wanted.isEmpty()));
}

void IndexPane::openEntry(const QModelIndex &index)
{
    if (!index.isValid())
        return;
    const QUrl url = chooseTopic(index.data().toString());
    if (url.isValid())
        Q_EMIT topicChosen(url);
}

QUrl IndexPane::chooseTopic(const QString &keyword)
{
    // One topic may be listed twice for a keyword (by two declarations).
    QList<KeywordTopic> links;
    QSet<QUrl> seen;
    for (const KeywordTopic &link : m_document->topicsFor(keyword)) {
        if (!seen.contains(link.url)) {
            seen.insert(link.url);
            links.append(link);
        }
    }
    if (links.isEmpty()) {
        QApplication::beep();
        return {};
    }
    if (links.size() == 1)
        return links.first().url;

    // The index gives each page's own title; the contents name the section
    // an anchor leads to.
    if (m_document->hasContents()) {
        QHash<QUrl, QString> titles;
        collectTitles(m_document->contentModel(), QModelIndex(), &titles);
        for (KeywordTopic &link : links) {
            const QString title = titles.value(link.url);
            if (!title.isEmpty())
                link.title = title;
        }
    }
    return TopicChooser::choose(this, keyword, links);
}

bool IndexPane::eventFilter(QObject *watched, QEvent *event)
{
    // The arrow and page keys in the field move in the list, so the reader
    // can type, pick and open without leaving the field.
    if (watched == m_filter && event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent *>(event)->key()) {
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
            QApplication::sendEvent(m_list, event);
            return true;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}
