#pragma once

#include "panes/Pane.h"
#include "store/BookmarkManager.h"

#include <QWidget>

class QLabel;
class QListWidget;
class QListWidgetItem;
class QPushButton;

// The reader's bookmarks as a list: Enter or a double-click opens one, F2 or
// the Rename button renames it in place, Delete or the Delete button removes
// it. The list follows the manager, whoever changes it.
class BookmarksPane : public QWidget, public Pane
{
    Q_OBJECT

public:
    explicit BookmarksPane(BookmarkManager *manager, QWidget *parent = nullptr);

    void focusPane() override;

Q_SIGNALS:
    void bookmarkOpened(const Bookmark &bookmark);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void refresh();
    void renameCurrent();
    void deleteCurrent();
    void onItemChanged(QListWidgetItem *item);
    void onActivated(QListWidgetItem *item);
    void updateButtons();

    BookmarkManager *m_manager;
    QListWidget *m_list;
    QLabel *m_message;
    QPushButton *m_rename;
    QPushButton *m_delete;
};
