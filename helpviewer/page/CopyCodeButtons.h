#pragma once

#include "page/CodeBlock.h"

#include <QList>
#include <QObject>
#include <QRectF>

class QTextEdit;
class QToolButton;

// A "Copy" button at the top right of each code block of the page shown,
// which puts the block's text on the clipboard (CodeBlock::text).
//
// The buttons are widgets over the page, not part of its document: printing
// and print preview render the document and so never show them, and a
// page without code costs no widget at all. They follow the blocks as the
// page scrolls, wraps or zooms, and come after the page's links in the
// order of the Tab key; a button reached by the keyboard scrolls its block
// into view.
class CopyCodeButtons : public QObject
{
    Q_OBJECT

public:
    explicit CopyCodeButtons(QTextEdit *page);

    // The page holds a new document: buttons for its code blocks. The same
    // page loaded again (at another zoom) keeps its buttons, and the focus
    // on one of them.
    void pageLoaded(bool samePage);

    QList<QToolButton *> buttons() const { return m_buttons; }
    QList<CodeBlock> blocks() const { return m_blocks; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QToolButton *makeButton(int index);
    void copy(int index);
    void schedulePlacing();
    void place();
    // Where the code block is in the document.
    QRectF blockRect(int index) const;
    void showBlockOf(QToolButton *button);
    bool moveFocus(QToolButton *from, bool forward);

    QTextEdit *m_page;
    QObject *m_viewport;
    QList<CodeBlock> m_blocks;
    QList<QToolButton *> m_buttons;
    bool m_placingScheduled = false;
    bool m_connected = false;
};
