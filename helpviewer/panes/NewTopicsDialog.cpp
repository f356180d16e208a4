/*
 * Shows a list of topics in a modal dialog and gives back the address of the one picked. The
 * static choose() builds the dialog on the stack, runs it, and asks chosen() only when it was
 * accepted. Row numbers of the list serve as indexes into m_topics, so both must keep the same
 * order.
 */
#include "panes/NewTopicsDialog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

NewTopicsDialog::NewTopicsDialog(QWidget *parent, const QList<KeywordTopic> &topics)
    : QDialog(parent), m_list(new QListWidget), m_topics(topics)
{
    setObjectName(QStringLiteral("newTopicsDialog"));
    setWindowTitle(tr("New Topics"));

    auto *label = new QLabel(topics.isEmpty()
                                     ? tr("There are no new topics since the last issue you read.")
                                     : tr("&Topics new since the last issue you read:"));
    label->setWordWrap(true);
    label->setBuddy(m_list);

    m_list->setObjectName(QStringLiteral("newTopicsList"));
    m_list->setAccessibleName(tr("New topics"));
    // One row per topic, in the order of topics and with none skipped, since chosen() maps a row
    // straight back to m_topics. A title of only spaces falls back to the file name, so
    // /html/valve.htm is listed as valve.htm.
    for (const KeywordTopic &topic : topics) {
        auto *item = new QListWidgetItem(topic.title.trimmed().isEmpty() ? topic.url.fileName()
                                                                         : topic.title.trimmed());
        item->setToolTip(topic.url.toString());
        m_list->addItem(item);
    }
    // Preselects the first topic, so that Display has one to open at once. With no topics there is
    // no current row, and currentRow() gives -1.
    m_list->setCurrentRow(0);
    m_list->setVisible(!topics.isEmpty());

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Close);
    QPushButton *display = buttons->button(QDialogButtonBox::Ok);
    display->setText(tr("&Display"));
    display->setObjectName(QStringLiteral("displayNewTopicButton"));
    display->setEnabled(!topics.isEmpty());

    auto *column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(m_list, 1);
    column->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter or a double-click on a topic displays it.
    connect(m_list, &QListWidget::itemActivated, this, &QDialog::accept);

    resize(std::max(380, sizeHint().width()), sizeHint().height());
}

QUrl NewTopicsDialog::chosen() const
{
    const int row = m_list->currentRow();
    return row >= 0 && row < m_topics.size() ? m_topics.at(row).url : QUrl();
}

QUrl NewTopicsDialog::choose(QWidget *parent, const QList<KeywordTopic> &topics)
{
    NewTopicsDialog dialog(parent, topics);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QUrl();
}
