#pragma once

#include <QString>

// The pages the viewer shows in place of a topic when something is missing:
// each names the file or topic it is about and says what the reader can do.
// The page's title is the whole window title ("heading - document"): it
// must name the file the message is about, which need not be the open one.
namespace ErrorPages {

QString missingFile(const QString &file, const QString &reason);
QString topicNotFound(int context, const QString &documentTitle, const QString &fileName);
QString noContents(const QString &documentTitle, const QString &fileName);
QString pageNotFound(const QString &page, const QString &documentTitle, bool bookmarked);
// Why a bookmark's help file cannot be opened.
QString bookmarkFileGone(const QString &bookmarkName);

} // namespace ErrorPages
