/*
 * Builds the HTML shown in place of a topic, and the reason given when a bookmark's file is gone.
 * Each page function translates its text, escapes the names it puts into the body and hands
 * heading, document name and body to page(), which wraps them in one document. Names given to
 * page() for the title must still be plain, as it escapes them itself.
 */
#include "window/ErrorPages.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ErrorPages {

namespace {

// Free functions have no tr() of their own; the context given here is the one translations must be
// filed under.
QString tr(const char *text)
{
    return QCoreApplication::translate("ErrorPages", text);
}

// The body goes in as it is, so callers must have escaped what they put there. All three parts go
// in with one arg() call, which keeps a "%2" inside a name from being taken for a place to fill.
QString page(const QString &heading, const QString &documentName, const QString &bodyHtml)
{
    const QString title = tr("%1 - %2").arg(heading, documentName);
    return QStringLiteral("<html><head><title>%1</title></head><body><h2>%2</h2>%3</body></html>")
            .arg(title.toHtmlEscaped(), heading.toHtmlEscaped(), bodyHtml);
}

} // namespace

// The title takes the bare file name, the body the full path: for "/docs/guide.qch" the title ends
// in "guide.qch". The reason must be plain text, as it is escaped here.
QString missingFile(const QString &file, const QString &reason)
{
    return page(tr("Cannot find the help file"), QFileInfo(file).fileName(),
                tr("<p>Cannot find the help file <b>%1</b>.</p><p>%2</p>"
                   "<p>Check that the file is there and can be read, then ask for "
                   "the topic again.</p>")
                        .arg(file.toHtmlEscaped(), reason.toHtmlEscaped()));
}

// The number fills %1 first, which leaves %2 and %3 to the two names in the second call.
QString topicNotFound(int context, const QString &documentTitle, const QString &fileName)
{
    return page(tr("Topic not found"), documentTitle,
                tr("<p>The topic %1 does not exist in <b>%2</b>.</p><p>The help file "
                   "<b>%3</b> has no topic with this context number. Choose a topic "
                   "from the contents instead.</p>")
                        .arg(context)
                        .arg(documentTitle.toHtmlEscaped(), fileName.toHtmlEscaped()));
}

QString noContents(const QString &documentTitle, const QString &fileName)
{
    return page(tr("No contents"), documentTitle,
                tr("<p>The help file <b>%1</b> has no table of contents, so there is no "
                   "first topic to show.</p>")
                        .arg(fileName.toHtmlEscaped()));
}

QString pageNotFound(const QString &pagePath, const QString &documentTitle, bool bookmarked)
{
    const QString name = pagePath.toHtmlEscaped();
    const QString title = documentTitle.toHtmlEscaped();
    return page(tr("Page not found"), documentTitle,
                bookmarked ? tr("<p>The bookmarked page <b>%1</b> is no longer in <b>%2</b>."
                                "</p><p>This edition of the help file does not have it. The "
                                "bookmark stays in the list; rename or delete it there, or "
                                "choose a topic from the contents.</p>")
                                     .arg(name, title)
                           : tr("<p>The page <b>%1</b> is not in <b>%2</b>.</p><p>The link "
                                "that led here is broken. Go back, or choose a topic from the "
                                "contents.</p>")
                                     .arg(name, title));
}

// Returned as plain text, since missingFile() escapes its reason; escaping the name here as well
// would show the reader the entities.
QString bookmarkFileGone(const QString &bookmarkName)
{
    return tr("The bookmark \"%1\" belongs to this help file, which is no longer there.")
            .arg(bookmarkName);
}

} // namespace ErrorPages
