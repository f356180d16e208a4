#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include "search/SearchQuery.h"

// Where the words of the index's pages stand, as the index file keeps them.
//
// A page's text (folded, see SearchQuery::fold) is cut at its blanks into
// words, punctuation and all: "(see ring_buffer)," is the words "(see" and
// "ring_buffer),". A word's place is its number in the page's body. For
// every distinct word the index keeps one list of the pages that hold it,
// each with the places: page numbers and places grow, so each is written as
// the distance from the one before, seven bits to a byte.
namespace SearchPostings {

// SearchQuery::fold(text), several times quicker on mostly ASCII text:
// ASCII only changes case in any folding, so only the rest goes through
// fold(). Indexing and snippets fold a great deal of text.
QString fold(QStringView text);

// The words of folded text, as views into it.
QList<QStringView> words(QStringView foldedText);

// Where word number `place` of the text starts, as words() counts them; the
// text's end when it has fewer words.
qsizetype offsetOfWord(QStringView text, int place);

// Appends one page's places of a word (in order) to a word's list.
void append(QByteArray &list, qint64 pageDelta, const QList<int> &places);

// Calls visit(page, place) for every place in a word's list, pages counted
// from 0 plus the sum of deltas. Stops at the first malformed byte: a
// damaged list gives fewer places, never a crash.
template <typename Visit>
void forEach(const QByteArray &list, Visit visit)
{
    const auto *p = reinterpret_cast<const uchar *>(list.constData());
    const uchar *end = p + list.size();
    auto next = [&](quint32 &value) {
        value = 0;
        for (int shift = 0; shift < 32 && p < end; shift += 7) {
            const uchar byte = *p++;
            value |= quint32(byte & 0x7f) << shift;
            if (!(byte & 0x80))
                return true;
        }
        return false;
    };
    quint32 page = 0;
    while (p < end) {
        quint32 delta, count;
        if (!next(delta) || !next(count))
            return;
        page += delta;
        quint32 place = 0;
        for (quint32 i = 0; i < count; ++i) {
            quint32 step;
            if (!next(step))
                return;
            place += step;
            visit(page, place);
        }
    }
}

} // namespace SearchPostings
