#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The editor of one note: its text, and above it the topic and the passage
// it is on. Ctrl+Return saves as OK does, Escape cancels; a note already
// kept can also be deleted from here.
class NoteEditor : public QDialog
{
    Q_OBJECT

public:
    enum class Outcome { Cancelled, Saved, Deleted };
    struct Result
    {
        Outcome outcome = Outcome::Cancelled;
        QString text;
    };
    struct Subject
    {
        QString topicTitle;
        QString quote;             // empty for a note on the whole topic
        bool passageLost = false;  // the passage is no longer on its page
        QString text;              // the note so far
        bool existing = false;     // offers Delete
    };

    static Result edit(QWidget *parent, const Subject &subject);

    NoteEditor(QWidget *parent, const Subject &subject);
    Result result() const { return m_result; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPlainTextEdit *m_text;
    QPushButton *m_ok;
    Result m_result;
};
