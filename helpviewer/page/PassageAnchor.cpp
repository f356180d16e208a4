/*
 * Remembers a piece of a page by its text and finds it again in a page that may have been laid out
 * anew. capture() stores the quote and its surroundings in folded form; locate() and locateAll()
 * fold the target page the same way, search it for the quote and turn the best hit back into
 * document positions through the origin list. Both sides must go through fold(), or their texts
 * would not compare.
 */
#include "page/PassageAnchor.h"

#include <QList>
#include <algorithm>
#include <QTextDocument>

namespace
{

bool isBlank(QChar c)
{
    // Pictures (the object character) and frame marks separate words too.
    return c.isSpace() || c == QChar::ObjectReplacementCharacter || c.unicode() == 0xfdd0
           || c.unicode() == 0xfdd1;
}

// The folded text and, for each of its characters, where it is in text.
struct FoldedText
{
    QString text;
    // As long as text and ascending, so an index found in text can be looked up here directly.
    QList<qsizetype> origin;
};

FoldedText fold(const QString &text)
{
    FoldedText out;
    out.text.reserve(text.size());
    out.origin.reserve(text.size());
    bool pendingBlank = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QChar::SoftHyphen)
            continue;
        if (isBlank(c)) {
            // Blanks before the first kept character are forgotten; trailing ones are never
            // written, as a space is added only once another character follows.
            pendingBlank = !out.text.isEmpty();
            continue;
        }
        if (pendingBlank) {
            out.text.append(QLatin1Char(' '));
            // The space takes the position just before the next kept character: "a", two blanks
            // and "b" fold to "a b" with origins 0, 2 and 3.
            out.origin.append(i - 1);
            pendingBlank = false;
        }
        out.text.append(c);
        out.origin.append(i);
    }
    return out;
}

qsizetype commonSuffix(QStringView a, QStringView b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(a.size() - 1 - n) == b.at(b.size() - 1 - n))
        ++n;
    return n;
}

qsizetype commonPrefix(QStringView a, QStringView b)
{
    qsizetype n = 0;
    while (n < a.size() && n < b.size() && a.at(n) == b.at(n))
        ++n;
    return n;
}

} // namespace

namespace PassageAnchor
{

QString folded(const QString &text)
{
    return fold(text).text;
}

Passage capture(const QTextCursor &selection)
{
    Passage passage;
    const QTextDocument *document = selection.document();
    if (!document || !selection.hasSelection())
        return passage;
    const QString all = document->toPlainText();
    const qsizetype start = std::clamp<qsizetype>(selection.selectionStart(), 0, all.size());
    const qsizetype end = std::clamp<qsizetype>(selection.selectionEnd(), start, all.size());
    passage.quote = folded(all.mid(start, end - start));
    if (passage.quote.isEmpty())
        return passage;
    // A word or two either side; folded the same way as the page is.
    const QString before = folded(all.mid(qMax<qsizetype>(0, start - 4 * kContext),
                                          start - qMax<qsizetype>(0, start - 4 * kContext)));
    const QString after = folded(all.mid(end, 4 * kContext));
    // Folding shortens text, so up to 160 raw characters were read to fill the 40 kept here.
    passage.before = before.right(kContext);
    passage.after = after.left(kContext);
    return passage;
}

namespace
{

QTextCursor locateIn(const QTextDocument *document, const FoldedText &page, const Passage &passage)
{
    const QString quote = folded(passage.quote);
    if (quote.isEmpty())
        return {};
    qsizetype best = -1;
    qsizetype bestScore = -1;
    // Each place that holds the quote; a page holds few.
    for (qsizetype at = page.text.indexOf(quote); at >= 0;
         at = page.text.indexOf(quote, at + 1)) {
        const QStringView before = QStringView(page.text).left(at).trimmed();
        const QStringView after = QStringView(page.text).mid(at + quote.size()).trimmed();
        // The stored context has no blanks at its ends, hence the trimming. With quote "cat",
        // before "big" and after "sat", the page "red cat, big cat sat" scores 0 for the first
        // "cat" and 3 + 3 = 6 for the second.
        const qsizetype score = commonSuffix(before, QStringView(passage.before).trimmed())
                                + commonPrefix(after, QStringView(passage.after).trimmed());
        // Starting from -1 lets a place with no matching context win if it is the only one; on a
        // tie the earliest stays.
        if (score > bestScore) {
            best = at;
            bestScore = score;
        }
    }
    if (best < 0)
        return {};
    QTextCursor cursor(const_cast<QTextDocument *>(document));
    cursor.setPosition(int(page.origin.at(best)));
    // One past the last quoted character, so blanks and soft hyphens dropped inside the quote are
    // selected too.
    cursor.setPosition(int(page.origin.at(best + quote.size() - 1) + 1), QTextCursor::KeepAnchor);
    return cursor;
}

} // namespace

QTextCursor locate(const QTextDocument *document, const Passage &passage)
{
    return locateAll(document, {passage}).value(0);
}

QList<QTextCursor> locateAll(const QTextDocument *document, const QList<Passage> &passages)
{
    // Results keep the order of passages, with a null cursor for each one not found.
    QList<QTextCursor> found(passages.size());
    if (!document)
        return found;
    // toPlainText() keeps one character per position of the document.
    const FoldedText page = fold(document->toPlainText());
    for (qsizetype i = 0; i < passages.size(); ++i)
        found[i] = locateIn(document, page, passages.at(i));
    return found;
}

} // namespace PassageAnchor
