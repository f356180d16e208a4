/*
 * Shows the topics of one keyword in a modal dialog and hands back the address of the picked one.
 * choose() builds the dialog, runs it and reads chosen() only after it was accepted. The list
 * items carry no address to read back, so the row number is what links an item to its topic: the
 * rows and m_links must stay in the same order.
 */
#include "panes/TopicChooser.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace
{

// A topic's title as the list shows it. Two topics of one title (sections of
// a page, or pages of the same name) are told apart by where they lead.
QString shownTitle(const KeywordTopic &link, bool ambiguous)
{
    QString title = link.title.trimmed();
    // An untitled topic is listed by its file name and fragment, such as a.htm#b, whether or not
    // its title is ambiguous.
    if (title.isEmpty())
        return link.url.fileName() +
               (link.url.hasFragment() ? u'#' + link.url.fragment() : QString());
    if (ambiguous) {
        const QString where = link.url.hasFragment()
                                  ? link.url.fileName() + u'#' + link.url.fragment()
                                  : link.url.fileName();
        title += QStringLiteral(" (%1)").arg(where);
    }
    return title;
}

} // namespace

TopicChooser::TopicChooser(QWidget *parent, const QString &keyword, const QList<KeywordTopic> &links)
    : QDialog(parent), m_topics(new QListWidget), m_links(links)
{
    setObjectName(QStringLiteral("topicChooser"));
    setWindowTitle(tr("Choose Topic"));

    // Plain text: a keyword is the help file's text, neither markup nor
    // an access key.
    auto *label = new QLabel;
    label->setTextFormat(Qt::PlainText);
    // In a label with a buddy a single & marks the access key, so those in the keyword are
    // doubled: "R&D" goes in as "R&&D" and shows as "R&D".
    label->setText(tr("&Topics for \u201c%1\u201d:")
                       .arg(QString(keyword).replace(u'&', QStringLiteral("&&"))));
    label->setBuddy(m_topics);
    label->setWordWrap(true);

    m_topics->setObjectName(QStringLiteral("topicList"));
    m_topics->setAccessibleName(tr("Topics for %1").arg(keyword));
    QHash<QString, int> titles;
    // Titles are counted before any item is made, trimmed as shownTitle() trims them, since the
    // first of two equal titles must already show where it leads.
    for (const KeywordTopic &link : links)
        ++titles[link.title.trimmed()];
    for (const KeywordTopic &link : links) {
        auto *item = new QListWidgetItem(shownTitle(link, titles.value(link.title.trimmed()) > 1));
        item->setToolTip(link.url.toString());
        m_topics->addItem(item);
    }
    m_topics->setCurrentRow(0);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("&Display"));
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("displayTopicButton"));

    auto *column = new QVBoxLayout(this);
    column->addWidget(label);
    column->addWidget(m_topics, 1);
    column->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Enter or a double-click on a topic displays it.
    connect(m_topics, &QListWidget::itemActivated, this, &QDialog::accept);

    resize(std::max(380, sizeHint().width()), sizeHint().height());
}

QUrl TopicChooser::chosen() const
{
    const int row = m_topics->currentRow();
    return row >= 0 && row < m_links.size() ? m_links.at(row).url : QUrl();
}

QUrl TopicChooser::choose(QWidget *parent, const QString &keyword, const QList<KeywordTopic> &links)
{
    // With nothing to choose from, the result is the same empty address as after a cancel.
    if (links.isEmpty())
        return {};
    TopicChooser dialog(parent, keyword, links);
    return dialog.exec() == QDialog::Accepted ? dialog.chosen() : QUrl();
}
