#pragma once

#include "panes/Pane.h"

#include "search/SearchPlaces.h"
#include "search/SearchQuery.h"

#include <QStringList>
#include <QUrl>
#include <QWidget>

class HelpDocument;
class NoteStore;
class QLabel;
class QLineEdit;
class QListView;
class QStandardItemModel;
class QTimer;
class SearchIndex;

// The Search pane: a field, a status line and the results, best first.
//
// Results follow the text as the reader types, after a short pause. Enter in
// the field opens the best result, or the one Up and Down have moved to; in
// the list, Enter or a double click opens one. A search typed while the index
// is still being built shows how far it is and runs when it is ready.
//
// The index is made with the pane, which the window creates the first time
// its tab is shown: nothing of the search costs anything at start.
class SearchPane : public QWidget, public Pane
{
    Q_OBJECT

public:
    explicit SearchPane(HelpDocument *document, QWidget *parent = nullptr);

    void focusField();
    void focusPane() override { focusField(); }
    // The reader's notes, found beside the topics as results of their own.
    void setNotes(NoteStore *notes) { m_notes = notes; }
    SearchIndex *index() const { return m_index; }

Q_SIGNALS:
    // The window opens url and marks the terms on the page.
    void resultOpened(const QUrl &url, const QStringList &terms);
    // A note among the results was opened.
    void noteOpened(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void search();
    void showProgress();
    void onIndexReady();
    void onContentsReady();
    void openRow(int row);
    void openChosen();
    void moveCurrent(int step);

    HelpDocument *m_document;
    NoteStore *m_notes = nullptr;
    SearchIndex *m_index;
    QLineEdit *m_field;
    QLabel *m_status;
    QListView *m_results;
    QStandardItemModel *m_model;
    QTimer *m_debounce;
    SearchPlaces m_places;
    SearchQuery m_shown; // the query whose results are listed
    // A search waits for the index; Enter pressed meanwhile opens the best
    // result once there is one.
    bool m_waiting = false;
    bool m_openWhenReady = false;
};
