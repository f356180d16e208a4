#pragma once

#include <QPointer>
#include <QStringList>
#include <QTextCursor>
#include <QTimer>
#include <QWidget>

class QCheckBox;
class QLabel;
class QLineEdit;
class QTextBrowser;
class QToolButton;

// The find bar under the page. It marks every match in the page, shows the
// current one as the page's selection and counts them ("2 of 7"). The marks
// are laid on the text in view and a screen either side of it, and follow
// the view as it scrolls: a word found hundreds of times in a long page
// would otherwise cost every paint and every search a frame.
//
// Two modes share the bar: the reader's own text, and the terms of a search
// hit (markTerms), where any of several terms counts as a match. Typing in
// the field turns a search hit back into a plain find.
//
// Matching ignores case and accents unless "Match case" is ticked, when the
// text must match exactly as typed.
class FindBar : public QWidget
{
    Q_OBJECT

public:
    explicit FindBar(QTextBrowser *page, QWidget *parent = nullptr);

    // The number of matches marked, and the current one (-1 when none is).
    int matchCount() const { return int(m_matches.size()); }
    int currentMatch() const { return m_current; }

public Q_SLOTS:
    // Shows the bar and focuses the field with its text selected.
    void openBar();
    void findNext();
    void findPrevious();
    // Hides the bar, clears the marks and gives the focus back to the page.
    void closeBar();
    // Opens the bar on the terms of a search hit: every occurrence of any
    // of them is marked and the first becomes the current one.
    void markTerms(const QStringList &terms);

Q_SIGNALS:
    void closed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // How the next search places the current match.
    enum class Place { FromHere, First, None };

    bool handleKey(QKeyEvent *event);
    void onTextEdited();
    void search(Place place);
    void step(int direction);
    void select(int index);
    void showMarks();
    // Marks the text now in view if it is not yet.
    void followView();
    void showStatus();
    void onPageChanged();
    void onContentsReloaded();
    int firstVisiblePosition() const;

    QPointer<QTextBrowser> m_page;
    QObject *m_view = nullptr; // the page's viewport, whose size the marks follow
    QLineEdit *m_field;
    QCheckBox *m_matchCase;
    QLabel *m_status;
    QToolButton *m_previous;
    QToolButton *m_next;
    QToolButton *m_close;

    // The terms of a search hit; empty in a plain find.
    QStringList m_terms;
    QList<QTextCursor> m_matches;
    int m_current = -1;
    // The match last made the page's selection, told apart from text the
    // reader selected.
    QTextCursor m_selected;
    // Where the last current match started, to go on from while the text
    // typed matches nothing; -1 on a new page.
    int m_anchor = -1;
    // A search hit's first match is shown even when the window loads its
    // page only after asking for the marks.
    bool m_showFirstOnLoad = false;
    // The span of positions the marks were laid on.
    int m_markedFrom = 0;
    int m_markedTo = -1;
    // Coalesces the document's change signals into one new search.
    QTimer m_remark;
};
