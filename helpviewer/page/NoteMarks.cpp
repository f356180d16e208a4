/*
 * Finds the reader's notes on the loaded page and shows them as buttons in a row and as painted
 * highlights. setMarks() starts it: the passages are located in the browser's document, each mark
 * is kept with its cursor in m_placed, then the layer is repainted and the row rebuilt. Painting
 * and hit testing both go through passageRects(), so a highlight and its click area match. A click
 * on a button or on a highlight ends in markActivated(). The page has to be loaded before
 * setMarks(), because the passages are looked up in the document as it stands then.
 */
#include "page/NoteMarks.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextLayout>
#include <QToolButton>

namespace
{

// Buttons in the row; more are reached through the Notes pane.
constexpr int kMostButtons = 6;
constexpr int kLabelLength = 32;

// Line breaks and runs of blanks become single spaces, so a note of several lines fits on a
// button. The ellipsis counts towards length: at 32, a text of 40 characters keeps its first 31,
// less a trailing blank, while one of exactly 32 stays whole.
QString shortened(const QString &text, int length = kLabelLength)
{
    const QString line = text.simplified();
    return line.size() <= length ? line : line.left(length - 1).trimmed() + QChar(0x2026);
}

// The passage's lines as rectangles in document coordinates.
QList<QRectF> documentRects(const QTextCursor &where)
{
    QList<QRectF> rects;
    if (where.isNull())
        return rects;
    const QTextDocument *document = where.document();
    if (!document || !where.hasSelection())
        return rects;
    const int start = where.selectionStart();
    const int end = where.selectionEnd();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    // A passage may run over several paragraphs: the walk starts in the block holding start and
    // stops at the first block that begins at or after end, which is exclusive.
    for (QTextBlock block = document->findBlock(start); block.isValid() && block.position() < end;
         block = block.next()) {
        const QTextLayout *lines = block.layout();
        if (!lines)
            continue;
        const QPointF origin = layout->blockBoundingRect(block).topLeft();
        for (int i = 0; i < lines->lineCount(); ++i) {
            const QTextLine line = lines->lineAt(i);
            // Line offsets count from the block, the passage's from the document. With a block at
            // 100 and a line of 20 characters starting at 40, the line covers 140 to 160; a
            // passage from 150 to 200 is clipped to 150 to 160, and cursorToX() is asked for 50
            // and 60.
            const int lineStart = block.position() + line.textStart();
            const int lineEnd = lineStart + line.textLength();
            const int from = qMax(start, lineStart);
            const int to = qMin(end, lineEnd);
            if (from >= to)
                continue;
            const qreal x1 = line.cursorToX(from - block.position());
            const qreal x2 = line.cursorToX(to - block.position());
            // In right-to-left text x falls as the position grows, so the two ends are sorted to
            // keep the width positive. The line's y is relative to its block, hence the shift by
            // origin.
            rects.append(QRectF(QPointF(qMin(x1, x2), line.y()),
                                QPointF(qMax(x1, x2), line.y() + line.height()))
                             .translated(origin));
        }
    }
    return rects;
}

} // namespace

// The see-through layer over the viewport that draws the highlights.
class NoteMarks::Layer : public QWidget
{
public:
    Layer(NoteMarks *marks, QWidget *viewport) : QWidget(viewport), m_marks(marks)
    {
        setObjectName(QStringLiteral("noteHighlights"));
        // Presses and releases go on to the viewport, where links and text selection work as
        // before and NoteMarks::eventFilter() sees the clicks.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
        setGeometry(viewport->rect());
        show();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing, false);
        // The page is a light sheet whatever the desktop's colours (see
        // HelpBrowser): a marker pen's yellow over it, the text still black
        // through it, and a line under it for readers who do not see yellow.
        const QColor fill(255, 200, 0, 80);
        const QColor line(176, 112, 0);
        for (const Placed &placed : std::as_const(m_marks->m_placed)) {
            // The rectangles are worked out afresh on each paint, so after a scroll or a new
            // layout a repaint is enough; no stored geometry can go stale.
            for (const QRect &rect : m_marks->passageRects(placed.mark.id)) {
                painter.fillRect(rect, fill);
                // QRect::bottom() is the last row inside the rectangle: with top 10 and height 20
                // it is 29, and the line fills rows 28 and 29.
                painter.fillRect(QRect(rect.left(), rect.bottom() - 1, rect.width(), 2), line);
            }
        }
    }

private:
    NoteMarks *m_marks;
};

NoteMarks::NoteMarks(QTextBrowser *browser, QObject *parent)
    : QObject(parent), m_browser(browser)
{
}

NoteMarks::~NoteMarks() = default;

// Built on the first call and without a parent, so the caller has to place it in a window, which
// then owns it. The closing rebuildRow() fills it with marks that were set before the row was
// asked for.
QWidget *NoteMarks::row()
{
    if (!m_row) {
        m_row = new QFrame;
        m_row->setObjectName(QStringLiteral("noteMarks"));
        m_row->setAccessibleName(tr("Your notes on this topic"));
        m_row->setFrameShape(QFrame::StyledPanel);
        // Never wider than the page: in a narrow window or at a large zoom
        // fewer marks show rather than the window grow (see fitRow()).
        m_row->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
        m_rowLayout = new QHBoxLayout(m_row);
        m_rowLayout->setContentsMargins(6, 2, 6, 2);
        m_rowLayout->setSpacing(4);
        m_row->hide();
        m_row->installEventFilter(this);
        rebuildRow();
    }
    return m_row;
}

QStringList NoteMarks::setMarks(const QList<Mark> &marks)
{
    QStringList lost;
    m_placed.clear();
    QList<Passage> passages;
    for (const Mark &mark : marks)
        passages.append(mark.passage);
    const QList<QTextCursor> found = PassageAnchor::locateAll(m_browser->document(), passages);
    for (qsizetype i = 0; i < marks.size(); ++i) {
        const Mark &mark = marks.at(i);
        m_placed.append({mark, found.at(i)});
        // The cursors are matched to the marks by index, one for each passage in the same order. A
        // note on the whole topic has no passage to lose and is not reported.
        if (!mark.passage.isEmpty() && found.at(i).isNull())
            lost.append(mark.id);
    }
    if (!m_placed.isEmpty())
        ensureLayer();
    // Once built, the layer stays for later topics; repainting it with no marks wipes the old
    // highlights.
    if (m_layer)
        m_layer->update();
    rebuildRow();
    return lost;
}

void NoteMarks::ensureLayer()
{
    if (m_layer)
        return;
    QWidget *viewport = m_browser->viewport();
    m_layer = new Layer(this, viewport);
    viewport->installEventFilter(this);
    // passageRects() depends on the scroll values and the layout, so a change in either calls for
    // a repaint. The layer is the context object of these connections, which end with it.
    const auto repaint = [this] { m_layer->update(); };
    connect(m_browser->verticalScrollBar(), &QScrollBar::valueChanged, m_layer, repaint);
    connect(m_browser->horizontalScrollBar(), &QScrollBar::valueChanged, m_layer, repaint);
    connect(m_browser->document()->documentLayout(), &QAbstractTextDocumentLayout::update,
            m_layer, repaint);
}

void NoteMarks::rebuildRow()
{
    if (!m_row)
        return;
    // takeAt() hands over the item but not its widget, so both are deleted; for the stretch,
    // widget() is null. With the old buttons gone at once, fitRow() finds only new ones when it
    // searches by name.
    while (QLayoutItem *item = m_rowLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_placed.isEmpty()) {
        m_row->hide();
        return;
    }
    auto *label = new QLabel(tr("Your notes:"));
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    m_rowLayout->addWidget(label);
    int shown = 0;
    for (const Placed &placed : std::as_const(m_placed)) {
        if (shown++ == kMostButtons)
            break;
        const Mark &mark = placed.mark;
        auto *button = new QToolButton;
        button->setObjectName(QStringLiteral("noteMark"));
        button->setFocusPolicy(Qt::StrongFocus);
        button->setToolTip(mark.text);
        QString text;
        QString name;
        // The empty passage is tested first, so a note on the whole topic is never labelled as
        // gone, whatever its cursor.
        if (mark.passage.isEmpty()) {
            text = shortened(mark.text);
            name = tr("Note on this topic: %1").arg(mark.text);
        } else if (placed.where.isNull()) {
            text = tr("(passage gone) %1").arg(shortened(mark.text));
            name = tr("Note whose passage is no longer on this page: %1").arg(mark.text);
        } else {
            text = QStringLiteral("\u201c%1\u201d").arg(shortened(mark.passage.quote, 24));
            // Both texts go into one arg() call: chained calls would replace a "%2" that happens
            // to stand in the quote.
            name = tr("Note on the passage \u201c%1\u201d: %2").arg(mark.passage.quote, mark.text);
        }
        // "&" in a note is text, not a mnemonic.
        button->setText(QString(text).replace(QLatin1Char('&'), QStringLiteral("&&")));
        button->setAccessibleName(name);
        // The lambda holds its own copy, since mark refers into m_placed, which the next
        // setMarks() clears.
        const QString id = mark.id;
        connect(button, &QToolButton::clicked, this, [this, id] { Q_EMIT markActivated(id); });
        m_rowLayout->addWidget(button);
    }
    auto *more = new QToolButton;
    more->setObjectName(QStringLiteral("allNotes"));
    more->setFocusPolicy(Qt::StrongFocus);
    more->setText(tr("All Notes (%1)...").arg(m_placed.size()));
    connect(more, &QToolButton::clicked, this, &NoteMarks::allNotesRequested);
    m_rowLayout->addWidget(more);
    m_rowLayout->addStretch();
    m_row->show();
    fitRow();
}

void NoteMarks::fitRow()
{
    // Whole buttons only: those that do not fit the page's width are left
    // to the "All Notes" button, as are those beyond the first few.
    const QList<QToolButton *> marks =
        m_row->findChildren<QToolButton *>(QStringLiteral("noteMark"), Qt::FindDirectChildrenOnly);
    auto *more = m_row->findChild<QToolButton *>(QStringLiteral("allNotes"),
                                                 Qt::FindDirectChildrenOnly);
    // An empty row has no such button, yet it can still be resized.
    if (!more)
        return;
    const int spacing = m_rowLayout->spacing();
    const QMargins margins = m_rowLayout->contentsMargins();
    // A little to spare: styles draw buttons a few pixels wider than asked.
    int room = m_row->contentsRect().width() - margins.left() - margins.right()
               - 2 * m_row->fontMetrics().averageCharWidth();
    if (QLayoutItem *label = m_rowLayout->itemAt(0))
        room -= label->sizeHint().width() + spacing;
    int all = 0;
    for (QToolButton *button : marks)
        all += button->sizeHint().width() + spacing;
    // Room for the "All Notes" button is taken only when it is needed. Say room is 300 and four
    // buttons take 84 each with spacing: 336 is too wide, so if that button takes 104, 196 remain
    // and the first two marks show (168), the third (252) not. Hidden buttons are kept and come
    // back when the row widens.
    bool cut = m_placed.size() > marks.size() || all > room;
    if (cut)
        room -= more->sizeHint().width() + spacing;
    int used = 0;
    for (QToolButton *button : marks) {
        used += button->sizeHint().width() + spacing;
        button->setVisible(!cut || used <= room);
    }
    more->setVisible(cut);
}

// Document coordinates less the scroll values: a line at 900 with the page scrolled by 700 is at
// 200. Lines scrolled out of view are included, so coordinates may be negative or beyond the
// viewport.
QList<QRect> NoteMarks::passageRects(const QString &id) const
{
    QList<QRect> rects;
    const QPoint scroll(m_browser->horizontalScrollBar()->value(),
                        m_browser->verticalScrollBar()->value());
    for (const Placed &placed : m_placed) {
        if (placed.mark.id != id)
            continue;
        for (const QRectF &rect : documentRects(placed.where))
            rects.append(rect.toAlignedRect().translated(-scroll));
    }
    return rects;
}

// Replaces the reader's own selection with the passage. False, with nothing moved, when the id is
// not among the marks or its cursor is null.
bool NoteMarks::revealPassage(const QString &id)
{
    for (const Placed &placed : std::as_const(m_placed)) {
        if (placed.mark.id == id && !placed.where.isNull()) {
            m_browser->setTextCursor(placed.where);
            m_browser->ensureCursorVisible();
            return true;
        }
    }
    return false;
}

// Where passages overlap, the mark that came first in setMarks() wins.
QString NoteMarks::markAt(const QPoint &viewportPos) const
{
    for (const Placed &placed : m_placed) {
        for (const QRect &rect : passageRects(placed.mark.id)) {
            if (rect.contains(viewportPos))
                return placed.mark.id;
        }
    }
    return {};
}

bool NoteMarks::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_row && event->type() == QEvent::Resize)
        fitRow();
    if (watched == m_browser->viewport() && m_layer) {
        switch (event->type()) {
        case QEvent::Resize:
            // The layer is in no layout, so it has to follow the viewport's size here.
            m_layer->setGeometry(m_browser->viewport()->rect());
            break;
        case QEvent::MouseButtonPress: {
            const auto *mouse = static_cast<QMouseEvent *>(event);
            m_pressedAt = mouse->button() == Qt::LeftButton ? mouse->position().toPoint()
                                                            : QPoint(-1, -1);
            break;
        }
        case QEvent::MouseButtonRelease: {
            // A click on a highlight, not a drag to select nor a link.
            const auto *mouse = static_cast<QMouseEvent *>(event);
            const QPoint at = mouse->position().toPoint();
            // A hand may shake a little: from (100, 50) to (102, 51) is a distance of 3 and still
            // a click, to (102, 52) is 4 and a drag. Over a link the click is left to the browser.
            if (mouse->button() == Qt::LeftButton && (at - m_pressedAt).manhattanLength() < 4
                && m_browser->anchorAt(at).isEmpty()) {
                const QString id = markAt(at);
                if (!id.isEmpty())
                    Q_EMIT markActivated(id);
            }
            m_pressedAt = QPoint(-1, -1);
            break;
        }
        default:
            break;
        }
    }
    // The events are only watched, not consumed, so the browser goes on to handle them itself.
    return QObject::eventFilter(watched, event);
}
