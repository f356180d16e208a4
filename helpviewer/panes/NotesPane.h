#pragma once

#include "panes/Pane.h"

#include <QWidget>

#include <functional>

class NoteStore;
struct Note;
struct TopicIssue;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Every note of the reader, by issue, newest first, and topic: Enter or a double-click opens the topic
// at the note, Edit (F2) opens the note itself for editing or deleting. The
// list follows the store, whoever changes it.
class NotesPane : public QWidget, public Pane
{
    Q_OBJECT

public:
    // issueOf tells the issue a note's topic belongs to; notes it gives
    // none for are listed last, under "Other Notes".
    using IssueOf = std::function<TopicIssue(const Note &)>;
    NotesPane(NoteStore *store, IssueOf issueOf, QWidget *parent = nullptr);

    void focusPane() override;
    // Lists the notes again: the store refreshes it itself, the window when
    // another file tells other issues.
    void refresh();

Q_SIGNALS:
    void noteOpened(const QString &id);
    void noteEditRequested(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString currentId() const;
    void updateButtons();

    NoteStore *m_store;
    IssueOf m_issueOf;
    QTreeWidget *m_tree;
    QLabel *m_message;
    QPushButton *m_open;
    QPushButton *m_edit;
};
