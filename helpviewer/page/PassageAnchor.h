#pragma once

#include <QList>
#include <QString>
#include <QTextCursor>

class QTextDocument;

// A passage of a page, found again by its text: the quoted text and a
// little of the text before and after it, never a character position, so
// that it is found in a rebuilt page where it moved. Blanks, line and
// paragraph breaks fold to one space, so a page laid out anew still holds it.
struct Passage
{
    QString quote;
    QString before;
    QString after;

    bool isEmpty() const { return quote.isEmpty(); }
};

namespace PassageAnchor
{
// Text kept either side of the quote.
inline constexpr qsizetype kContext = 40;

// The passage a selection in the page holds; empty when it holds no text.
Passage capture(const QTextCursor &selection);

// A cursor selecting the passage in document: of the places that hold its
// text, the one whose surroundings are most like its context. A null cursor
// when the text is nowhere on the page.
QTextCursor locate(const QTextDocument *document, const Passage &passage);
// The same for several passages of one page, which is read once.
QList<QTextCursor> locateAll(const QTextDocument *document, const QList<Passage> &passages);

// Text with runs of blanks (and line and paragraph breaks, pictures, soft
// hyphens dropped) as one space, trimmed.
QString folded(const QString &text);
} // namespace PassageAnchor
