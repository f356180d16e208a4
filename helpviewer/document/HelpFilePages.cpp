/*
 * Collects the distinct pages of a help file and hands their bytes to a callback. list() filters
 * the contents and the stored files through one set of seen addresses; forEach() then loads each
 * page only when its turn comes.
 */
#include "document/HelpFilePages.h"

#include <QFileInfo>
#include <QSet>

namespace HelpFilePages {

namespace {

bool isPage(const QUrl &url)
{
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    return suffix == u"html" || suffix == u"htm" || suffix == u"xhtml";
}

} // namespace

QList<QUrl> list(const HelpFile &file)
{
    QList<QUrl> pages;
    QSet<QUrl> seen;
    for (const HelpFile::ContentsEntry &entry : file.contents()) {
        // "a.html#x" and "a.html#y" both become "a.html", which is kept once, at its first place.
        const QUrl page = entry.url().adjusted(QUrl::RemoveFragment);
        if (isPage(page) && !seen.contains(page)) {
            seen.insert(page);
            pages.append(page);
        }
    }
    // Then the pages no entry leads to, which links and the index may.
    for (const QUrl &url : file.fileUrls()) {
        if (isPage(url) && !seen.contains(url)) {
            seen.insert(url);
            pages.append(url);
        }
    }
    return pages;
}

bool forEach(const HelpFile &file, const QList<QUrl> &pages,
             const std::function<bool(const QUrl &url, const QByteArray &bytes)> &visit)
{
    for (const QUrl &page : pages) {
        const QByteArray bytes = file.data(page);
        // An empty page doesn't reach visit and doesn't stop the loop.
        if (!bytes.isEmpty() && !visit(page, bytes))
            return false;
    }
    return true;
}

} // namespace HelpFilePages
