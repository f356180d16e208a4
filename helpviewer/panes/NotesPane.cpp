/*
 * Lists the stored notes as a tree of issue, topic and note, and turns clicks and keys into
 * signals that carry a note's id. refresh() rebuilds the whole tree from the store, at
 * construction and whenever the store reports a change, and carries the selection over by id. Only
 * note rows hold an id under kIdRole, so currentId() is empty on the rows above them, and the
 * buttons and handlers rest on that. The pane itself changes no note; it asks for that through
 * noteEditRequested.
 */
#include "panes/NotesPane.h"

#include "document/TopicIssues.h"
#include "store/NoteStore.h"

#include <QFont>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace
{

constexpr int kIdRole = Qt::UserRole + 1;

QString oneLine(const QString &text)
{
    return text.simplified();
}

} // namespace

NotesPane::NotesPane(NoteStore *store, IssueOf issueOf, QWidget *parent)
    : QWidget(parent), m_store(store), m_issueOf(std::move(issueOf)), m_tree(new QTreeWidget), m_message(new QLabel),
      m_open(new QPushButton(tr("&Open"))), m_edit(new QPushButton(tr("&Edit...")))
{
    setObjectName(QStringLiteral("notesPane"));
    m_tree->setObjectName(QStringLiteral("notesTree"));
    m_tree->setAccessibleName(tr("Notes"));
    m_tree->setHeaderHidden(true);
    m_tree->setColumnCount(1);
    m_tree->setUniformRowHeights(true);
    m_message->setObjectName(QStringLiteral("notesMessage"));
    m_message->setWordWrap(true);
    m_message->setText(tr("No notes yet. Annotate the topic you are reading, or a passage you "
                          "selected in it, with Annotate (Ctrl+Shift+N)."));
    m_open->setObjectName(QStringLiteral("openNoteButton"));
    m_open->setAccessibleName(tr("Open note's topic"));
    m_open->setToolTip(tr("Show the topic at the note (Enter)"));
    m_edit->setObjectName(QStringLiteral("editNoteButton"));
    m_edit->setAccessibleName(tr("Edit note"));
    m_edit->setToolTip(tr("Read, edit or delete the note (F2)"));
    for (QPushButton *button : {m_open, m_edit})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_open);
    buttons->addWidget(m_edit);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(m_tree, 1);
    column->addWidget(m_message);
    column->addLayout(buttons);

    connect(m_tree, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem *item) {
        const QString id = item->data(0, kIdRole).toString();
        if (!id.isEmpty())
            Q_EMIT noteOpened(id);
    });
    connect(m_tree, &QTreeWidget::currentItemChanged, this, &NotesPane::updateButtons);
    connect(m_open, &QPushButton::clicked, this, [this] {
        if (const QString id = currentId(); !id.isEmpty())
            Q_EMIT noteOpened(id);
    });
    connect(m_edit, &QPushButton::clicked, this, [this] {
        if (const QString id = currentId(); !id.isEmpty())
            Q_EMIT noteEditRequested(id);
    });
    connect(store, &NoteStore::changed, this, &NotesPane::refresh);
    m_tree->installEventFilter(this);
    refresh();
}

void NotesPane::refresh()
{
    // Taken before clear(), which deletes the items the id is read from.
    const QString current = currentId();
    m_tree->clear();
    // By issue, the newest first and notes of no known issue last; within
    // an issue by topic, topics in the order of their titles; notes as added.
    struct Group
    {
        QTreeWidgetItem *item = nullptr;
        QMap<QString, QTreeWidgetItem *> topics;
    };
    // Keyed by volume and number, both negated: volume 5 number 2 gives (-5, -2), which sorts
    // before (-5, -1) and (-4, -12). Notes without a valid issue share (1, 0), which comes after
    // every key with a negative volume.
    QMap<std::pair<int, int>, Group> issues;
    QTreeWidgetItem *select = nullptr;
    for (const Note &note : m_store->notes()) {
        const TopicIssue issue = m_issueOf ? m_issueOf(note) : note.issue;
        // Newest first: keys sort ascending.
        const std::pair<int, int> key = issue.isValid()
                                            ? std::pair(-issue.volume, -issue.number)
                                            : std::pair(1, 0);
        // A new key gets an empty Group, so a null item marks an issue whose heading is still to
        // be made.
        Group &group = issues[key];
        if (!group.item) {
            group.item = new QTreeWidgetItem;
            group.item->setText(0, issue.isValid() ? issue.text() : tr("Other Notes"));
            group.item->setFlags(Qt::ItemIsEnabled);
            QFont font = group.item->font(0);
            font.setBold(true);
            group.item->setFont(0, font);
        }
        // The lower-case title leads the key, so topics sort by title whatever their case; ns and
        // path after the separator keep two topics with the same title apart.
        const QString topicKey = note.title.toLower() + QChar(0x1f) + note.ns + note.path;
        QTreeWidgetItem *&topic = group.topics[topicKey];
        if (!topic) {
            topic = new QTreeWidgetItem;
            topic->setText(0, note.title.isEmpty() ? note.path : note.title);
            topic->setToolTip(0, note.url().toString());
            topic->setFlags(Qt::ItemIsEnabled);
        }
        auto *item = new QTreeWidgetItem(topic);
        QString text = oneLine(note.text);
        if (note.onPassage()) {
            // Both values go into one arg() call, so a %1 or %2 inside the quote is left as it
            // stands. The quote is cut to 40 characters.
            text = QStringLiteral("\u201c%1\u201d: %2")
                       .arg(oneLine(note.quote).left(40), text);
            if (note.passageLost)
                text = tr("(passage gone) %1").arg(text);
        }
        item->setText(0, text);
        item->setToolTip(0, note.text);
        item->setData(0, kIdRole, note.id);
        if (note.id == current)
            select = item;
    }
    // The topics are attached only now, when the map holds them all in sorted order; during the
    // loop above they have no parent.
    for (Group &group : issues) {
        for (QTreeWidgetItem *topic : std::as_const(group.topics))
            group.item->addChild(topic);
        m_tree->addTopLevelItem(group.item);
    }
    m_tree->expandAll();
    // With the former note gone, or none chosen yet, the first note is taken. Each heading was
    // made for a note, so both child(0) calls find an item.
    if (!select && m_tree->topLevelItemCount() > 0)
        select = m_tree->topLevelItem(0)->child(0)->child(0);
    if (select)
        m_tree->setCurrentItem(select);
    m_message->setVisible(issues.isEmpty());
    updateButtons();
}

QString NotesPane::currentId() const
{
    const QTreeWidgetItem *item = m_tree->currentItem();
    return item ? item->data(0, kIdRole).toString() : QString();
}

void NotesPane::updateButtons()
{
    const bool current = !currentId().isEmpty();
    m_open->setEnabled(current);
    m_edit->setEnabled(current);
}

bool NotesPane::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tree && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Delete only asks for the editor, as F2 does, and removes nothing here. Both keys are
        // consumed even when no note is current; with a modifier held they pass on.
        if (key->modifiers() == Qt::NoModifier
            && (key->key() == Qt::Key_F2 || key->key() == Qt::Key_Delete)) {
            if (const QString id = currentId(); !id.isEmpty())
                Q_EMIT noteEditRequested(id);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void NotesPane::focusPane()
{
    m_tree->setFocus(Qt::ShortcutFocusReason);
}
