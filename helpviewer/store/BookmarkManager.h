#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace hexlore
{
class SettingsStore;
}

// A place in a help file the reader wants to come back to. It is kept by the
// help file's namespace and the page's path with its anchor
// ("/hexlore/subscribe.html#renew"), which stay the same when the same
// newsletter is built again; file is the help file's name when the bookmark
// was added, a hint for finding the file again.
struct Bookmark {
    QString name;
    QString ns;
    QString path;
    QString file;

    bool operator==(const Bookmark &) const = default;
};

// The reader's bookmarks, kept in the viewer's settings file. Every change
// reaches the disk before the call returns. A bookmark stays listed whether
// or not its page still exists; opening one is the window's business.
class BookmarkManager : public QObject
{
    Q_OBJECT

public:
    using Bookmark = ::Bookmark;

    // The viewer's store (ViewerStore) makes it over the settings store it
    // uses; a test, over one of its own to read back what reached the disk.
    explicit BookmarkManager(hexlore::SettingsStore &store, QObject *parent = nullptr);

    QList<Bookmark> bookmarks() const { return m_bookmarks; }
    void add(const Bookmark &bookmark);
    void rename(int index, const QString &name);
    void remove(int index);

    // "qthelp://<ns><path>": the address the viewer opens (TopicAddress).
    static QUrl urlOf(const Bookmark &bookmark);
    // A topic's address as a bookmark's path: its path and anchor.
    static QString pathOf(const QUrl &url);

Q_SIGNALS:
    void changed();

private:
    void load();
    void save(qsizetype oldCount);

    hexlore::SettingsStore &m_store;
    QList<Bookmark> m_bookmarks;
};
