#pragma once

#include "panes/Pane.h"

#include <QWidget>

class NoteStore;
class QLabel;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

// Every note of the reader, by topic: Enter or a double-click opens the topic
// at the note, Edit (F2) opens the note itself for editing or deleting. The
// list follows the store, whoever changes it.
class NotesPane : public QWidget, public Pane
{
    Q_OBJECT

public:
    explicit NotesPane(NoteStore *store, QWidget *parent = nullptr);

    void focusPane() override;

Q_SIGNALS:
    void noteOpened(const QString &id);
    void noteEditRequested(const QString &id);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    QString currentId() const;
    void updateButtons();

    NoteStore *m_store;
    QTreeWidget *m_tree;
    QLabel *m_message;
    QPushButton *m_open;
    QPushButton *m_edit;
};
