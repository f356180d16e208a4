/*
 * Runs a small modal dialog that asks for a bookmark's name and hands it back trimmed. askName()
 * is the way in: it builds the dialog on the stack, waits for it to close and reads the field only
 * if it was accepted.
 */
#include "panes/AddBookmarkDialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>

AddBookmarkDialog::AddBookmarkDialog(QWidget *parent, const QString &defaultName)
    : QDialog(parent), m_name(new QLineEdit)
{
    setObjectName(QStringLiteral("addBookmarkDialog"));
    setWindowTitle(tr("Add Bookmark"));

    m_name->setObjectName(QStringLiteral("bookmarkName"));
    m_name->setAccessibleName(tr("Bookmark name"));
    m_name->setText(defaultName);
    // Typing at once replaces the offered name.
    m_name->selectAll();
    m_name->setMinimumWidth(fontMetrics().averageCharWidth() * 40);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    QPushButton *add = buttons->button(QDialogButtonBox::Ok);
    add->setText(tr("&Add"));
    add->setObjectName(QStringLiteral("addBookmarkButton"));

    auto *form = new QFormLayout(this);
    form->addRow(tr("&Name:"), m_name);
    form->addRow(buttons);

    // A bookmark needs a name to be found by.
    const auto updateAdd = [this, add] { add->setEnabled(!m_name->text().trimmed().isEmpty()); };
    connect(m_name, &QLineEdit::textChanged, this, updateAdd);
    // The default name was set before the connection, so the button's first state has to be worked
    // out here.
    updateAdd();
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

std::optional<QString> AddBookmarkDialog::askName(QWidget *parent, const QString &defaultName)
{
    // Line breaks and runs of blanks in the offered name become single spaces, to suit a one-line
    // field.
    AddBookmarkDialog dialog(parent, defaultName.simplified());
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QString name = dialog.m_name->text().trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
