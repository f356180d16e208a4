#pragma once

#include "page/PassageAnchor.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTextCursor>

class QFrame;
class QHBoxLayout;
class QTextBrowser;
class QWidget;

// Where the reader's notes are on the topic shown: a row of marks at the top
// of an annotated topic, one button per note, and a highlight on each
// annotated passage of the page. Activating a mark, by mouse or by keyboard
// (Tab reaches the row's buttons), asks for its note. The marks know nothing
// of where notes are kept: the window hands over the ones of the topic shown.
//
// The highlights are drawn by a see-through layer over the browser's
// viewport, so the page's document and its own selections stay untouched.
// Nothing is built until a topic has notes.
class NoteMarks : public QObject
{
    Q_OBJECT

public:
    struct Mark
    {
        QString id;
        QString text;     // the note, for the button's label
        Passage passage;  // empty for a note on the whole topic
    };

    explicit NoteMarks(QTextBrowser *browser, QObject *parent = nullptr);
    ~NoteMarks() override;

    // The row of marks, for the window to put above the page; hidden while
    // the topic shown has no notes.
    QWidget *row();

    // The notes of the topic shown, its page already loaded. Returns the ids
    // of those whose passage is not on the page: they are marked as lost.
    QStringList setMarks(const QList<Mark> &marks);
    void clear() { setMarks({}); }

    // Where the passage of a note is shown, in the viewport; empty when it
    // has none there (for tests and for scrolling to it).
    QList<QRect> passageRects(const QString &id) const;
    // Scrolls the page to a note's passage and selects it.
    bool revealPassage(const QString &id);

Q_SIGNALS:
    void markActivated(const QString &id);
    // The row's "All Notes" button: there are more than it shows.
    void allNotesRequested();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    class Layer;
    struct Placed
    {
        Mark mark;
        QTextCursor where; // null when the passage is not on the page
    };
    void rebuildRow();
    void fitRow();
    void ensureLayer();
    QString markAt(const QPoint &viewportPos) const;

    QTextBrowser *m_browser;
    QPointer<QFrame> m_row;
    QHBoxLayout *m_rowLayout = nullptr;
    Layer *m_layer = nullptr;
    QList<Placed> m_placed;
    QPoint m_pressedAt{-1, -1};
};
