/*
 * Keeps a tab bar and a list of pages in step by index: addTab appends to both, so tab i belongs
 * to page i. Clicks, shortcuts and setCurrentIndex all end in showPage. Only the strip is laid out
 * here.
 */
#include "mainwindow/IndexTab.h"

#include "core/Twips.h"
#include "mainwindow/MainWindowLayout.h"

#include <QKeySequence>
#include <QShortcut>
#include <QTabBar>

namespace hexlore {

IndexTab::IndexTab(QWidget *parent) : QWidget(parent), m_bar(new QTabBar(this))
{
    m_bar->setObjectName(QStringLiteral("tabMainBar"));
    m_bar->setDrawBase(false);
    m_bar->setExpanding(false);
    m_bar->setUsesScrollButtons(false);
    connect(m_bar, &QTabBar::currentChanged, this, &IndexTab::showPage);
    // Keyboard users switch tabs the way every tabbed window lets them.
    auto step = [this](int delta) {
        const int count = m_bar->count();
        // Without tabs the remainder would divide by zero. Adding count keeps a step back from
        // going negative: from tab 0 of 3, (0 - 1 + 3) % 3 = 2.
        if (count > 0)
            setCurrentIndex((m_bar->currentIndex() + delta + count) % count);
    };
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [step] { step(1); });
    for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageUp)})
        connect(new QShortcut(keys, this), &QShortcut::activated, this, [step] { step(-1); });
}

void IndexTab::addTab(const QString &caption, QWidget *page)
{
    // The page goes in first, because adding the first tab already emits currentChanged and so
    // runs showPage.
    m_pages.append(page);
    m_bar->addTab(caption);
    showPage(m_bar->currentIndex());
}

void IndexTab::setCurrentIndex(int index)
{
    m_bar->setCurrentIndex(index);
    // The bar emits nothing when index is already current, so the pages are updated here as well.
    showPage(index);
}

int IndexTab::currentIndex() const
{
    return m_bar->currentIndex();
}

void IndexTab::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_bar->setGeometry(0, 0, width(), TwipsToPixels(layout::kTabStripHeight));
}

void IndexTab::showPage(int index)
{
    for (int i = 0; i < m_pages.size(); ++i)
        m_pages.at(i)->setVisible(i == index);
}

} // namespace hexlore
