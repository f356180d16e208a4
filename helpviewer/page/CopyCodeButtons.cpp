#include "page/CopyCodeButtons.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

namespace {

// Space between a button and its block's edges, in pixels.
constexpr int kInset = 4;
// How long a button says "Copied" before it reads "Copy" again.
constexpr int kCopiedShownMs = 1500;

// The page is a light sheet whatever the desktop's colours (HelpBrowser):
// the buttons on it are light too, or a dark theme's light text would sit
// on a pale code block.
QPalette sheetButtonPalette(const QPalette &desktop)
{
    QPalette palette(QColor(0xf4, 0xf4, 0xf4));
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        palette.setColor(group, QPalette::ButtonText, Qt::black);
        palette.setColor(group, QPalette::WindowText, Qt::black);
        palette.setColor(group, QPalette::Text, Qt::black);
        palette.setColor(group, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        palette.setColor(group, QPalette::HighlightedText, Qt::white);
        palette.setColor(group, QPalette::ToolTipBase, desktop.color(QPalette::ToolTipBase));
        palette.setColor(group, QPalette::ToolTipText, desktop.color(QPalette::ToolTipText));
    }
    return palette;
}

} // namespace

CopyCodeButtons::CopyCodeButtons(QTextEdit *page)
    : QObject(page), m_page(page), m_viewport(page->viewport())
{
}

void CopyCodeButtons::pageLoaded(bool samePage)
{
    const QList<CodeBlock> blocks = CodeBlock::findIn(*m_page->document());
    if (!samePage || blocks != m_blocks) {
        qDeleteAll(m_buttons);
        m_buttons.clear();
        m_blocks = blocks;
        QWidget *before = m_page;
        for (int i = 0; i < m_blocks.size(); ++i) {
            QToolButton *button = makeButton(i);
            QWidget::setTabOrder(before, button);
            before = button;
            m_buttons.append(button);
        }
    }
    if (m_buttons.isEmpty())
        return;
    if (!m_connected) {
        // Only once a page with code has been shown: a page without costs
        // nothing.
        m_connected = true;
        connect(m_page->verticalScrollBar(), &QScrollBar::valueChanged, this,
                &CopyCodeButtons::schedulePlacing);
        connect(m_page->horizontalScrollBar(), &QScrollBar::valueChanged, this,
                &CopyCodeButtons::schedulePlacing);
        m_page->viewport()->installEventFilter(this);
    }
    // A new document has a new layout.
    connect(m_page->document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged,
            this, &CopyCodeButtons::schedulePlacing, Qt::UniqueConnection);
    place();
}

QToolButton *CopyCodeButtons::makeButton(int index)
{
    auto *button = new QToolButton(m_page->viewport());
    button->setObjectName(QStringLiteral("copyCodeButton%1").arg(index + 1));
    button->setText(tr("Copy"));
    button->setAccessibleName(tr("Copy code"));
    // Which block it is, for a screen reader: its first line of code.
    QString firstLine;
    for (QTextBlock line = m_page->document()->findBlockByNumber(m_blocks.at(index).firstBlock);
         line.isValid() && line.blockNumber() <= m_blocks.at(index).lastBlock && firstLine.isEmpty();
         line = line.next())
        firstLine = CodeBlock::plainText(line.text()).trimmed();
    button->setAccessibleDescription(
            tr("Code block %1 of %2").arg(index + 1).arg(m_blocks.size())
            + (firstLine.isEmpty() ? QString() : QStringLiteral(": ") + firstLine));
    button->setToolTip(tr("Copy the code to the clipboard"));
    button->setFocusPolicy(Qt::TabFocus);
    button->setCursor(Qt::ArrowCursor);
    button->setPalette(sheetButtonPalette(m_page->palette()));
    // A control's size, not the page's: the page's font follows the zoom.
    button->setFont(QApplication::font(button));
    // As wide as its longer caption, so that it does not jump.
    button->setText(tr("Copied"));
    const int copiedWidth = button->sizeHint().width();
    button->setText(tr("Copy"));
    button->resize(qMax(copiedWidth, button->sizeHint().width()), button->sizeHint().height());
    button->installEventFilter(this);
    connect(button, &QToolButton::clicked, this, [this, index] { copy(index); });
    button->show();
    return button;
}

void CopyCodeButtons::copy(int index)
{
    if (index < 0 || index >= m_blocks.size())
        return;
    QGuiApplication::clipboard()->setText(m_blocks.at(index).text(*m_page->document()));
    QToolButton *button = m_buttons.at(index);
    button->setText(tr("Copied"));
    QTimer::singleShot(kCopiedShownMs, button, [button] { button->setText(tr("Copy")); });
}

void CopyCodeButtons::schedulePlacing()
{
    // Scrolling and layout send many signals in a row: place once.
    if (m_placingScheduled || m_buttons.isEmpty())
        return;
    m_placingScheduled = true;
    QMetaObject::invokeMethod(this, &CopyCodeButtons::place, Qt::QueuedConnection);
}

void CopyCodeButtons::place()
{
    m_placingScheduled = false;
    const int dx = m_page->horizontalScrollBar()->value();
    const int dy = m_page->verticalScrollBar()->value();
    const int viewRight = m_page->viewport()->width();
    for (int i = 0; i < m_buttons.size(); ++i) {
        const QRectF rect = blockRect(i);
        QToolButton *button = m_buttons.at(i);
        // Inside the block's right edge, or the view's when lines that do
        // not wrap make the block wider than the view.
        const int right = qMin(qRound(rect.right()) - dx, viewRight) - kInset;
        // A block of one short line is lower than the button: centred on it.
        const int room = qRound(rect.height()) - button->height();
        const int top = qRound(rect.top()) - dy + qMin(kInset, room / 2);
        button->move(right - button->width(), top);
    }
}

QRectF CopyCodeButtons::blockRect(int index) const
{
    const QTextDocument *document = m_page->document();
    QAbstractTextDocumentLayout *layout = document->documentLayout();
    const CodeBlock &block = m_blocks.at(index);
    const QTextBlock first = document->findBlockByNumber(block.firstBlock);
    const QTextBlock last = document->findBlockByNumber(block.lastBlock);
    if (!first.isValid() || !last.isValid())
        return {};
    return layout->blockBoundingRect(first).united(layout->blockBoundingRect(last));
}

void CopyCodeButtons::showBlockOf(QToolButton *button)
{
    const int index = m_buttons.indexOf(button);
    if (index < 0)
        return;
    const QRectF rect = blockRect(index);
    QScrollBar *bar = m_page->verticalScrollBar();
    const int view = m_page->viewport()->height();
    if (rect.top() < bar->value() || rect.top() + button->height() + 2 * kInset > bar->value() + view)
        bar->setValue(qRound(rect.top()) - kInset);
    place();
}

bool CopyCodeButtons::eventFilter(QObject *watched, QEvent *event)
{
    // Compared, not asked for: events still come while the page is taken
    // down, and it is no longer a text edit then.
    if (watched == m_viewport) {
        if (event->type() == QEvent::Resize)
            schedulePlacing();
        return false;
    }
    auto *button = qobject_cast<QToolButton *>(watched);
    if (!button)
        return false;
    if (event->type() == QEvent::FocusIn) {
        showBlockOf(button);
    } else if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Enter copies as Space does: a button on a page is pressed with either.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            button->click();
            return true;
        }
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            if (key->key() == Qt::Key_Backtab
                || (key->key() == Qt::Key_Tab && (key->modifiers() & Qt::ShiftModifier)))
                return moveFocus(button, false);
            if (key->key() == Qt::Key_Tab)
                return moveFocus(button, true);
        }
    }
    return false;
}

bool CopyCodeButtons::moveFocus(QToolButton *from, bool forward)
{
    // Left to the page, Tab would step through its links again: the page
    // takes a button's Tab as its own.
    const int index = m_buttons.indexOf(from);
    if (!forward) {
        if (index > 0)
            m_buttons.at(index - 1)->setFocus(Qt::BacktabFocusReason);
        else
            m_page->setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (index + 1 < m_buttons.size()) {
        m_buttons.at(index + 1)->setFocus(Qt::TabFocusReason);
        return true;
    }
    // After the last button: what comes after the page.
    for (QWidget *next = from->nextInFocusChain(); next != from; next = next->nextInFocusChain()) {
        if ((next->focusPolicy() & Qt::TabFocus) && next->isVisible() && next->isEnabled()
            && next != m_page && !m_page->isAncestorOf(next)) {
            next->setFocus(Qt::TabFocusReason);
            return true;
        }
    }
    return false;
}
