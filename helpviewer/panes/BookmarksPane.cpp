#include "panes/BookmarksPane.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace
{

QString toolTipOf(const Bookmark &bookmark)
{
    QString tip = bookmark.path;
    if (!bookmark.file.isEmpty())
        tip += QStringLiteral("\n") + BookmarksPane::tr("in %1").arg(bookmark.file);
    return tip;
}

// A name as one line of the list: a name with line breaks would look like
// several bookmarks. The name itself is kept as it is.
QString shownName(const Bookmark &bookmark)
{
    const QString name = bookmark.name.simplified();
    return name.isEmpty() ? bookmark.path : name;
}

} // namespace

BookmarksPane::BookmarksPane(BookmarkManager *manager, QWidget *parent)
    : QWidget(parent), m_manager(manager), m_list(new QListWidget), m_message(new QLabel),
      m_rename(new QPushButton(tr("&Rename"))), m_delete(new QPushButton(tr("&Delete")))
{
    setObjectName(QStringLiteral("bookmarksPane"));
    m_list->setObjectName(QStringLiteral("bookmarksList"));
    m_message->setObjectName(QStringLiteral("bookmarksMessage"));
    m_rename->setObjectName(QStringLiteral("renameBookmarkButton"));
    m_delete->setObjectName(QStringLiteral("deleteBookmarkButton"));

    m_list->setAccessibleName(tr("Bookmarks"));
    // F2 renames in place; a double-click opens, as Enter does.
    m_list->setEditTriggers(QAbstractItemView::EditKeyPressed);
    m_list->setToolTip(QString());
    m_rename->setAccessibleName(tr("Rename bookmark"));
    m_rename->setToolTip(tr("Rename the bookmark (F2)"));
    m_delete->setAccessibleName(tr("Delete bookmark"));
    m_delete->setToolTip(tr("Delete the bookmark (Delete)"));
    m_message->setText(tr("No bookmarks yet. Add the topic you are reading with Add Bookmark "
                          "(Ctrl+D)."));
    m_message->setWordWrap(true);
    // The buttons act on the list; the list keeps the focus.
    for (QPushButton *button : {m_rename, m_delete})
        button->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_rename);
    buttons->addWidget(m_delete);
    buttons->addStretch(1);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(4, 4, 4, 4);
    column->addWidget(m_list, 1);
    column->addWidget(m_message);
    column->addLayout(buttons);

    connect(m_list, &QListWidget::itemActivated, this, &BookmarksPane::onActivated);
    connect(m_list, &QListWidget::itemChanged, this, &BookmarksPane::onItemChanged);
    connect(m_list, &QListWidget::currentRowChanged, this, &BookmarksPane::updateButtons);
    connect(m_rename, &QPushButton::clicked, this, &BookmarksPane::renameCurrent);
    connect(m_delete, &QPushButton::clicked, this, &BookmarksPane::deleteCurrent);
    connect(manager, &BookmarkManager::changed, this, &BookmarksPane::refresh);
    m_list->installEventFilter(this);
    refresh();
}

void BookmarksPane::refresh()
{
    const QList<Bookmark> bookmarks = m_manager->bookmarks();
    // Items are updated where they are when only names changed: the list
    // may be in the middle of committing an in-place edit.
    const QSignalBlocker blocker(m_list);
    if (m_list->count() != bookmarks.size()) {
        const int row = m_list->currentRow();
        m_list->clear();
        for (int i = 0; i < bookmarks.size(); ++i) {
            auto *item = new QListWidgetItem(m_list);
            item->setFlags(item->flags() | Qt::ItemIsEditable);
        }
        if (!bookmarks.isEmpty())
            m_list->setCurrentRow(std::clamp(row, 0, int(bookmarks.size()) - 1));
    }
    for (int i = 0; i < bookmarks.size(); ++i) {
        QListWidgetItem *item = m_list->item(i);
        item->setText(shownName(bookmarks.at(i)));
        item->setToolTip(toolTipOf(bookmarks.at(i)));
    }
    m_message->setVisible(bookmarks.isEmpty());
    updateButtons();
}

void BookmarksPane::updateButtons()
{
    const bool current = m_list->currentRow() >= 0 && m_list->count() > 0;
    m_rename->setEnabled(current);
    m_delete->setEnabled(current);
}

void BookmarksPane::renameCurrent()
{
    if (QListWidgetItem *item = m_list->currentItem()) {
        m_list->setFocus(Qt::OtherFocusReason);
        m_list->editItem(item);
    }
}

void BookmarksPane::deleteCurrent()
{
    const int row = m_list->currentRow();
    if (row < 0)
        return;
    m_manager->remove(row);
    m_list->setFocus(Qt::OtherFocusReason);
}

void BookmarksPane::onItemChanged(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    const QString name = item->text().trimmed();
    if (name.isEmpty()) {
        // A bookmark keeps a name: an emptied one is put back.
        refresh();
        return;
    }
    m_manager->rename(row, name);
}

void BookmarksPane::onActivated(QListWidgetItem *item)
{
    const int row = m_list->row(item);
    const QList<Bookmark> bookmarks = m_manager->bookmarks();
    if (row >= 0 && row < bookmarks.size())
        Q_EMIT bookmarkOpened(bookmarks.at(row));
}

bool BookmarksPane::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys for the list itself: while a name is edited, the editor
    // has the focus and its own use for Delete.
    if (watched == m_list && event->type() == QEvent::KeyPress && m_list->hasFocus()) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete && key->modifiers() == Qt::NoModifier) {
            deleteCurrent();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void BookmarksPane::focusPane()
{
    m_list->setFocus(Qt::ShortcutFocusReason);
}
