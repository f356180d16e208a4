/*
 * Edits the text of one note in a modal dialog and reports how it ended. The constructor lays out
 * the fields from the Subject, and its button handlers put the outcome in m_result before they
 * close the dialog. edit() returns that result and not the dialog's return code, since both saving
 * and deleting end in accept(). Cancelling leaves m_result at its initial Cancelled.
 */
#include "panes/NoteEditor.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

NoteEditor::NoteEditor(QWidget *parent, const Subject &subject)
    : QDialog(parent), m_text(new QPlainTextEdit)
{
    setObjectName(QStringLiteral("noteEditor"));
    setWindowTitle(subject.existing ? tr("Note") : tr("Annotate"));

    auto *column = new QVBoxLayout(this);
    auto *topic = new QLabel(tr("On the topic <b>%1</b>").arg(subject.topicTitle.toHtmlEscaped()));
    topic->setObjectName(QStringLiteral("noteTopic"));
    topic->setWordWrap(true);
    column->addWidget(topic);
    if (!subject.quote.isEmpty()) {
        auto *quote = new QLabel;
        quote->setObjectName(QStringLiteral("notePassage"));
        quote->setWordWrap(true);
        quote->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // The label shows this as rich text, so the quote is escaped to keep a < or & in it from
        // being read as markup.
        QString html = QStringLiteral("<i>\u201c%1\u201d</i>").arg(subject.quote.toHtmlEscaped());
        if (subject.passageLost)
            html += QStringLiteral("<br>")
                    + tr("This passage is no longer on the page; the note stays on its topic.");
        quote->setText(html);
        column->addWidget(quote);
    }
    auto *label = new QLabel(tr("&Note:"));
    label->setBuddy(m_text);
    column->addWidget(label);
    m_text->setObjectName(QStringLiteral("noteText"));
    m_text->setAccessibleName(tr("Note"));
    m_text->setTabChangesFocus(true);
    m_text->setPlainText(subject.text);
    m_text->moveCursor(QTextCursor::End);
    m_text->installEventFilter(this);
    column->addWidget(m_text, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setToolTip(tr("Save the note (Ctrl+Return)"));
    if (subject.existing) {
        QPushButton *remove = buttons->addButton(tr("&Delete"), QDialogButtonBox::DestructiveRole);
        remove->setObjectName(QStringLiteral("deleteNoteButton"));
        remove->setAccessibleName(tr("Delete note"));
        // A button of the destructive role emits neither accepted nor rejected, so this one closes
        // the dialog itself. The result's text stays empty.
        connect(remove, &QPushButton::clicked, this, [this] {
            m_result.outcome = Outcome::Deleted;
            QDialog::accept();
        });
    }
    column->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (!m_ok->isEnabled())
            return;
        m_result = {Outcome::Saved, m_text->toPlainText().trimmed()};
        QDialog::accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // A note holds some text; an emptied one is deleted with Delete.
    const auto updateOk = [this] { m_ok->setEnabled(!m_text->toPlainText().trimmed().isEmpty()); };
    connect(m_text, &QPlainTextEdit::textChanged, this, updateOk);
    // The text was set before the signal was connected, so the first state of OK is worked out
    // here: a new, empty note starts with OK disabled.
    updateOk();
    resize(440, 280);
    m_text->setFocus();
}

bool NoteEditor::eventFilter(QObject *watched, QEvent *event)
{
    // Return writes a new line in the note; Ctrl+Return saves it.
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Tests the Ctrl bit alone, not equality, because Enter on the keypad carries a keypad
        // modifier as well.
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            && (key->modifiers() & Qt::ControlModifier)) {
            // click() does nothing on a disabled button, so a blank note is not saved; the key is
            // consumed either way.
            m_ok->click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

NoteEditor::Result NoteEditor::edit(QWidget *parent, const Subject &subject)
{
    NoteEditor editor(parent, subject);
    editor.exec();
    return editor.result();
}
