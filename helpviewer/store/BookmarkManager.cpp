#include "store/BookmarkManager.h"

#include "document/TopicAddress.h"
#include "store/ViewerKeys.h"
#include "settings/SettingsStore.h"

namespace
{

using namespace hexlore;

// One group of keys a bookmark, numbered from 1: "1/Name", "1/Namespace",
// "1/Path", "1/File". The list ends at the first number without a path, so
// a removal blanks the number it frees and nothing of a removed bookmark
// stays in the file. The store writes each value quoted and escaped as the
// settings format needs, so a name may hold any character.
const QString kName = QStringLiteral("Name");
const QString kNamespace = QStringLiteral("Namespace");
const QString kPath = QStringLiteral("Path");
const QString kFile = QStringLiteral("File");

// A damaged file must not keep the viewer reading forever.
constexpr int kMostBookmarks = 100000;

QString key(qsizetype number, const QString &field)
{
    return QString::number(number) + QLatin1Char('/') + field;
}

QString app()
{
    return QString(viewerkeys::kApp);
}

QString section()
{
    return QString(viewerkeys::kSectionBookmarks);
}

} // namespace

BookmarkManager::BookmarkManager(SettingsStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
    load();
}

void BookmarkManager::load()
{
    m_bookmarks.clear();
    for (int number = 1; number <= kMostBookmarks; ++number) {
        Bookmark bookmark;
        bookmark.path = m_store.get(app(), section(), key(number, kPath));
        if (bookmark.path.isEmpty())
            break;
        bookmark.name = m_store.get(app(), section(), key(number, kName));
        bookmark.ns = m_store.get(app(), section(), key(number, kNamespace));
        bookmark.file = m_store.get(app(), section(), key(number, kFile));
        m_bookmarks.append(bookmark);
    }
}

void BookmarkManager::save(qsizetype oldCount)
{
    // The whole list in one write: a removal renumbers the ones after it,
    // and a half-written renumbering would be worse than none.
    QList<QPair<QString, QString>> values;
    for (qsizetype i = 0; i < m_bookmarks.size(); ++i) {
        const Bookmark &b = m_bookmarks.at(i);
        values.append({key(i + 1, kName), b.name});
        values.append({key(i + 1, kNamespace), b.ns});
        values.append({key(i + 1, kPath), b.path});
        values.append({key(i + 1, kFile), b.file});
    }
    for (qsizetype number = m_bookmarks.size() + 1; number <= oldCount; ++number) {
        for (const QString &field : {kName, kNamespace, kPath, kFile})
            values.append({key(number, field), QString()});
    }
    // A failure is reported to the reader by the store; the list in the
    // window stays as the reader left it, and the next change writes it all.
    m_store.saveAll(app(), section(), values);
}

void BookmarkManager::add(const Bookmark &bookmark)
{
    if (bookmark.path.isEmpty())
        return;
    m_bookmarks.append(bookmark);
    save(m_bookmarks.size());
    Q_EMIT changed();
}

void BookmarkManager::rename(int index, const QString &name)
{
    if (index < 0 || index >= m_bookmarks.size() || m_bookmarks.at(index).name == name)
        return;
    m_bookmarks[index].name = name;
    save(m_bookmarks.size());
    Q_EMIT changed();
}

void BookmarkManager::remove(int index)
{
    if (index < 0 || index >= m_bookmarks.size())
        return;
    const qsizetype oldCount = m_bookmarks.size();
    m_bookmarks.removeAt(index);
    save(oldCount);
    Q_EMIT changed();
}

QUrl BookmarkManager::urlOf(const Bookmark &bookmark)
{
    return TopicAddress::fromStored(bookmark.ns, bookmark.path).url();
}

QString BookmarkManager::pathOf(const QUrl &url)
{
    return TopicAddress::fromUrl(url).stored();
}
