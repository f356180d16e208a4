#include "panes/FindBar.h"

#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextDocument>
#include <QToolButton>
#include <algorithm>
#include <limits>

#include "search/SearchQuery.h"
#include "search/TextFolding.h"

namespace
{

// Marks in colours of their own, so they never pass for the selection, with
// dark text so they stay readable under a dark palette too.
const QColor kMarkBackground(0xff, 0xe4, 0x5c);
const QColor kMarkText(Qt::black);
const QColor kNotFoundBackground(0xff, 0xd2, 0xd2);

// The page's text prepared for matching: one entry per character kept, with
// the page position it came from. Unless the match must be exact, case and
// accents are folded the way search folds them (TextFolding), so the find bar
// marks what a search hit promised.
struct FoldedText {
    QString text;
    QList<qsizetype> positions;
};

FoldedText fold(const QString &text, bool exact)
{
    if (!exact) {
        TextFolding::Folded folded = TextFolding::foldMapped(text);
        return {std::move(folded.text), std::move(folded.from)};
    }
    FoldedText out;
    out.text.reserve(text.size());
    out.positions.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        QChar c = text.at(i);
        // The reader types plain spaces, whatever spacing the page uses.
        if (c == QChar::Nbsp || c == QChar::LineSeparator)
            c = QLatin1Char(' ');
        out.text.append(c);
        out.positions.append(i);
    }
    return out;
}

struct Range {
    int start;
    int end;
};

// Every occurrence of any of the needles in the page text, in page order and
// none overlapping: where two start at one place the longer wins. With
// searchTerms, a needle too short for the search index counts only as a
// whole word, as search found it: "i" of "for (int i = 0" is not every i.
QList<Range> findAll(const QString &pageText, const QStringList &needles, bool exact,
                     bool searchTerms)
{
    const FoldedText page = fold(pageText, exact);
    QList<Range> found;
    for (const QString &needle : needles) {
        const QString wanted = fold(needle, exact).text;
        if (wanted.isEmpty())
            continue;
        const bool whole = searchTerms
                && QStringView(wanted).toUcs4().size() < SearchQuery::kMinIndexedLength;
        const auto standsAlone = [&](qsizetype at) {
            const qsizetype end = at + wanted.size();
            return (at == 0 || !SearchQuery::isWordCharacter(page.text.at(at - 1))
                    || !SearchQuery::isWordCharacter(wanted.front()))
                    && (end == page.text.size() || !SearchQuery::isWordCharacter(page.text.at(end))
                        || !SearchQuery::isWordCharacter(wanted.back()));
        };
        for (qsizetype at = page.text.indexOf(wanted); at >= 0;
             at = page.text.indexOf(wanted, at + (whole ? 1 : wanted.size()))) {
            if (whole && !standsAlone(at))
                continue;
            const int start = int(page.positions.at(at));
            int end = int(page.positions.at(at + wanted.size() - 1)) + 1;
            if (end < pageText.size() && pageText.at(end).isLowSurrogate())
                ++end;
            // Accents dropped after the last letter belong to the match.
            while (!exact && end < pageText.size() &&
                   pageText.at(end).category() == QChar::Mark_NonSpacing)
                ++end;
            found.append({start, end});
        }
    }
    std::sort(found.begin(), found.end(), [](const Range &a, const Range &b) {
        return a.start != b.start ? a.start < b.start : a.end > b.end;
    });
    QList<Range> kept;
    for (const Range &r : found) {
        if (kept.isEmpty() || r.start >= kept.last().end)
            kept.append(r);
    }
    return kept;
}

} // namespace

FindBar::FindBar(QTextBrowser *page, QWidget *parent)
    : QWidget(parent), m_page(page), m_field(new QLineEdit),
      m_matchCase(new QCheckBox(tr("Match &case"))), m_status(new QLabel),
      m_previous(new QToolButton), m_next(new QToolButton), m_close(new QToolButton)
{
    setObjectName(QStringLiteral("findBar"));
    m_field->setObjectName(QStringLiteral("findField"));
    m_matchCase->setObjectName(QStringLiteral("matchCase"));
    m_status->setObjectName(QStringLiteral("findStatus"));
    m_previous->setObjectName(QStringLiteral("findPreviousButton"));
    m_next->setObjectName(QStringLiteral("findNextButton"));
    m_close->setObjectName(QStringLiteral("findCloseButton"));

    auto *label = new QLabel(tr("F&ind:"));
    label->setBuddy(m_field);
    m_field->setAccessibleName(tr("Find in page"));
    m_field->setClearButtonEnabled(true);
    m_field->setMinimumWidth(fontMetrics().averageCharWidth() * 24);

    // Arrows the style draws and a plain sign: no icon has to be read from
    // an image plugin or a theme.
    m_previous->setArrowType(Qt::UpArrow);
    m_previous->setText(tr("Previous"));
    m_previous->setToolTip(tr("Previous match (Shift+F3)"));
    m_previous->setAccessibleName(tr("Previous match"));
    m_next->setArrowType(Qt::DownArrow);
    m_next->setText(tr("Next"));
    m_next->setToolTip(tr("Next match (F3)"));
    m_next->setAccessibleName(tr("Next match"));
    for (QToolButton *button : {m_previous, m_next}) {
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
    }
    m_close->setText(QStringLiteral("\u00d7"));
    m_close->setToolTip(tr("Close (Esc)"));
    m_close->setAccessibleName(tr("Close find bar"));
    m_close->setAutoRaise(true);
    m_matchCase->setAccessibleName(tr("Match case"));
    // The status's text is its accessible name, so a screen reader hears
    // each new count; a fixed name would hide it.
    m_status->setAccessibleDescription(tr("Matches found in the page"));
    m_status->setMinimumWidth(fontMetrics().horizontalAdvance(tr("Not found")) * 3 / 2);

    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(6, 3, 6, 3);
    row->addWidget(label);
    row->addWidget(m_field);
    row->addWidget(m_previous);
    row->addWidget(m_next);
    row->addWidget(m_matchCase);
    row->addSpacing(8);
    row->addWidget(m_status);
    row->addStretch(1);
    row->addWidget(m_close);

    connect(m_field, &QLineEdit::textEdited, this, &FindBar::onTextEdited);
    // The clear button changes the text without textEdited.
    connect(m_field, &QLineEdit::textChanged, this, [this](const QString &text) {
        if (text.isEmpty())
            onTextEdited();
    });
    connect(m_matchCase, &QCheckBox::toggled, this, [this] { search(Place::FromHere); });
    connect(m_previous, &QToolButton::clicked, this, &FindBar::findPrevious);
    connect(m_next, &QToolButton::clicked, this, &FindBar::findNext);
    connect(m_close, &QToolButton::clicked, this, &FindBar::closeBar);
    m_field->installEventFilter(this);

    // A new page (or the same page loaded again) gets its own marks while
    // the bar is open.
    m_remark.setSingleShot(true);
    m_remark.setInterval(0);
    connect(&m_remark, &QTimer::timeout, this, &FindBar::onContentsReloaded);
    if (m_page) {
        connect(m_page, &QTextBrowser::sourceChanged, this, &FindBar::onPageChanged);
        connect(m_page->document(), &QTextDocument::contentsChanged, &m_remark,
                qOverload<>(&QTimer::start));
        m_page->installEventFilter(this);
        m_view = m_page->viewport();
        m_view->installEventFilter(this);
        QScrollBar *bar = m_page->verticalScrollBar();
        connect(bar, &QScrollBar::valueChanged, this, &FindBar::followView);
        connect(bar, &QScrollBar::rangeChanged, this, &FindBar::followView);
    }
    hide();
}

void FindBar::openBar()
{
    // Text the reader selected in the page is what they want to find.
    if (m_page) {
        const QTextCursor selection = m_page->textCursor();
        const QString selected = selection.selectedText();
        const bool ours = selection == m_selected;
        if (!selected.isEmpty() && !ours && selected.size() <= 100 &&
            !selected.contains(QChar::ParagraphSeparator)) {
            m_terms.clear();
            m_anchor = -1;
            m_field->setText(selected);
        }
    }
    m_showFirstOnLoad = false;
    show();
    m_field->setFocus(Qt::ShortcutFocusReason);
    m_field->selectAll();
    search(Place::FromHere);
}

void FindBar::markTerms(const QStringList &terms)
{
    m_terms.clear();
    for (const QString &term : terms) {
        if (!term.trimmed().isEmpty())
            m_terms << term.trimmed();
    }
    m_field->setText(m_terms.join(QLatin1Char(' ')));
    show();
    search(Place::First);
    // The window may ask before it loads the hit's page; the first page it
    // loads straight after this call shows its first hit too.
    m_showFirstOnLoad = true;
    QTimer::singleShot(0, this, [this] { m_showFirstOnLoad = false; });
}

void FindBar::findNext()
{
    step(1);
}

void FindBar::findPrevious()
{
    step(-1);
}

void FindBar::closeBar()
{
    m_remark.stop();
    m_matches.clear();
    m_current = -1;
    if (m_page)
        m_page->setExtraSelections({});
    hide();
    if (m_page)
        m_page->setFocus(Qt::OtherFocusReason);
    Q_EMIT closed();
}

void FindBar::step(int direction)
{
    m_showFirstOnLoad = false;
    if (isHidden()) {
        // F3 with the bar closed finds the last text again.
        show();
        if (m_field->text().isEmpty()) {
            openBar();
            return;
        }
        search(Place::None);
    }
    if (m_matches.isEmpty())
        return;
    const int count = matchCount();
    int next;
    if (m_current >= 0) {
        next = (m_current + direction + count) % count;
    } else {
        // From where the reader is looking: the first match on screen or
        // after it, or the last one before it.
        const int from = firstVisiblePosition();
        next = direction > 0 ? 0 : count - 1;
        for (int i = 0; i < count; ++i) {
            const int at = direction > 0 ? i : count - 1 - i;
            const int start = m_matches.at(at).selectionStart();
            if (direction > 0 ? start >= from : start < from) {
                next = at;
                break;
            }
        }
    }
    select(next);
}

void FindBar::search(Place place)
{
    m_remark.stop();
    int from = m_anchor;
    if (m_current >= 0)
        from = m_matches.at(m_current).selectionStart();
    else if (from < 0 && m_page && m_page->textCursor().hasSelection())
        from = m_page->textCursor().selectionStart();
    m_matches.clear();
    m_current = -1;

    if (m_page && !m_field->text().isEmpty()) {
        QTextDocument *document = m_page->document();
        const QStringList needles = m_terms.isEmpty() ? QStringList{m_field->text()} : m_terms;
        // The raw text has one character per document position, so a match
        // in it is a match in the page.
        for (const Range &r : findAll(document->toRawText(), needles, m_matchCase->isChecked(),
                                     !m_terms.isEmpty())) {
            QTextCursor match(document);
            match.setPosition(r.start);
            match.setPosition(r.end, QTextCursor::KeepAnchor);
            m_matches.append(match);
        }
    }
    if (m_matches.isEmpty() || place == Place::None) {
        showMarks();
        // A match that is gone no longer shows as the selection; where it
        // was is kept, for the text typed next.
        if (m_page && m_page->textCursor() == m_selected && m_selected.hasSelection()) {
            m_anchor = from;
            QTextCursor cursor = m_selected;
            cursor.clearSelection();
            m_page->setTextCursor(cursor);
        }
        showStatus();
        return;
    }
    int index = 0;
    if (place == Place::FromHere) {
        // Typing on keeps the current match while it still matches, as
        // the reader expects of a find that follows their typing.
        if (from < 0)
            from = firstVisiblePosition();
        const auto at =
            std::find_if(m_matches.cbegin(), m_matches.cend(),
                         [from](const QTextCursor &c) { return c.selectionStart() >= from; });
        index = at == m_matches.cend() ? 0 : int(at - m_matches.cbegin());
    }
    // Marked where the current match has brought the view.
    m_markedTo = -1;
    select(index);
    if (m_markedTo < 0)
        showMarks();
}

void FindBar::select(int index)
{
    m_current = index;
    if (m_page) {
        const QTextCursor match = m_matches.at(index);
        m_selected = match;
        m_anchor = match.selectionStart();
        m_page->setTextCursor(match);
        // setTextCursor scrolls just far enough for the match to show,
        // which can leave it on the last line: bring it a third of the way
        // down instead, so the text around it shows too.
        QTextCursor start = match;
        start.setPosition(match.selectionStart());
        const QRect rect = m_page->cursorRect(start).united(m_page->cursorRect(match));
        const int height = m_page->viewport()->height();
        if (rect.top() < height / 10 || rect.bottom() > height * 9 / 10) {
            QScrollBar *bar = m_page->verticalScrollBar();
            bar->setValue(bar->value() + rect.top() - height / 3);
        }
    }
    showStatus();
}

void FindBar::showMarks()
{
    if (!m_page)
        return;
    // A screen above and below the view, so that a scroll by a page shows
    // its marks at once.
    const QWidget *view = m_page->viewport();
    const int height = view->height();
    if (m_page->isVisible() && height > 0) {
        m_markedFrom = m_page->cursorForPosition(QPoint(0, -height)).position();
        m_markedTo = m_page->cursorForPosition(QPoint(view->width(), 2 * height)).position();
    } else {
        // A page not on the screen has no view to follow: all of it.
        m_markedFrom = 0;
        m_markedTo = std::numeric_limits<int>::max();
    }
    QTextCharFormat mark;
    mark.setBackground(kMarkBackground);
    mark.setForeground(kMarkText);
    QList<QTextEdit::ExtraSelection> marks;
    // The matches are in page order and do not overlap.
    auto at = std::lower_bound(m_matches.cbegin(), m_matches.cend(), m_markedFrom,
                               [](const QTextCursor &c, int from) { return c.selectionEnd() < from; });
    for (; at != m_matches.cend() && at->selectionStart() <= m_markedTo; ++at)
        marks.append({*at, mark});
    m_page->setExtraSelections(marks);
}

void FindBar::followView()
{
    if (!m_page || m_matches.isEmpty())
        return;
    const QWidget *view = m_page->viewport();
    const int top = m_page->cursorForPosition(QPoint(0, 0)).position();
    const int bottom = m_page->cursorForPosition(QPoint(view->width(), view->height())).position();
    if (top < m_markedFrom || bottom > m_markedTo)
        showMarks();
}

void FindBar::showStatus()
{
    const int count = matchCount();
    const bool notFound = count == 0 && !m_field->text().isEmpty();
    if (m_field->text().isEmpty())
        m_status->clear();
    else if (notFound)
        m_status->setText(tr("Not found"));
    else if (m_current >= 0)
        m_status->setText(tr("%1 of %2").arg(m_current + 1).arg(count));
    else
        m_status->setText(count == 1 ? tr("1 match") : tr("%1 matches").arg(count));

    // The field says it too, for a reader who looks only at what they type.
    QPalette palette;
    if (notFound) {
        palette.setColor(QPalette::Base, kNotFoundBackground);
        palette.setColor(QPalette::Text, Qt::black);
    }
    m_field->setPalette(palette);
    m_field->setProperty("notFound", notFound);
}

void FindBar::onTextEdited()
{
    // Typing makes a search hit's terms a plain find of what is typed.
    m_terms.clear();
    m_showFirstOnLoad = false;
    search(Place::FromHere);
}

void FindBar::onPageChanged()
{
    if (isHidden()) {
        m_remark.stop();
        return;
    }
    // The new page's matches are marked and counted; the reader's place in
    // it is left alone unless the page is a search hit just opened.
    m_current = -1;
    m_anchor = -1;
    search(m_showFirstOnLoad ? Place::First : Place::None);
}

void FindBar::onContentsReloaded()
{
    // The same page built again without a new address (its pictures made
    // anew for a zoom, say): the reader keeps their place among its matches.
    const int current = m_current;
    const int count = matchCount();
    onPageChanged();
    if (current >= 0 && m_current < 0 && matchCount() == count)
        select(current);
}

int FindBar::firstVisiblePosition() const
{
    return m_page ? m_page->cursorForPosition(QPoint(0, 0)).position() : 0;
}

bool FindBar::handleKey(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    switch (event->key()) {
    case Qt::Key_Escape:
        if (modifiers != Qt::NoModifier || isHidden())
            return false;
        closeBar();
        return true;
    case Qt::Key_F3:
        if (modifiers == Qt::ShiftModifier)
            findPrevious();
        else if (modifiers == Qt::NoModifier)
            findNext();
        else
            return false;
        return true;
    default:
        return false;
    }
}

bool FindBar::eventFilter(QObject *watched, QEvent *event)
{
    // Compared, not asked: the view has events while the page is being
    // destroyed, when it is a page no more.
    if (watched == m_view) {
        if (event->type() == QEvent::Resize)
            followView();
        return QWidget::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_field && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (modifiers == Qt::ShiftModifier)
            findPrevious();
        else if (modifiers == Qt::NoModifier)
            findNext();
        else
            return false;
        return true;
    }
    if (watched == m_field || watched == m_page)
        return handleKey(key);
    return QWidget::eventFilter(watched, event);
}

void FindBar::keyPressEvent(QKeyEvent *event)
{
    if (!handleKey(event))
        QWidget::keyPressEvent(event);
}
