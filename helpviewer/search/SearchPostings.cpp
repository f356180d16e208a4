/*
 * Folds text, cuts it into words at blanks and packs a word's places into bytes; words() and
 * offsetOfWord() skip runs of blanks alike, so a place counted by one is found by the other.
 */
#include "search/SearchPostings.h"

#include <algorithm>

namespace SearchPostings {

namespace {

// Seven bits to a byte, lowest first, the top bit set while more follow: 300 becomes 0xAC 0x02.
void put(QByteArray &out, quint64 value)
{
    while (value >= 0x80) {
        out.append(char((value & 0x7f) | 0x80));
        value >>= 7;
    }
    out.append(char(value));
}

} // namespace

QString fold(QStringView text)
{
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            out.append(QChar(c >= u'A' && c <= u'Z' ? char16_t(c + 0x20) : c));
            ++i;
            continue;
        }
        qsizetype end = i + 1;
        while (end < text.size() && text[end].unicode() >= 0x80)
            ++end;
        // Accents dropped and ligatures opened: the run may change length.
        out += SearchQuery::fold(text.mid(i, end - i));
        i = end;
    }
    return out;
}

// The views point into the text passed in, which must outlive them.
QList<QStringView> words(QStringView foldedText)
{
    QList<QStringView> out;
    qsizetype start = 0;
    while (start < foldedText.size()) {
        qsizetype end = foldedText.indexOf(u' ', start);
        if (end < 0)
            end = foldedText.size();
        if (end > start)
            out.append(foldedText.mid(start, end - start));
        start = end + 1;
    }
    return out;
}

qsizetype offsetOfWord(QStringView text, int place)
{
    qsizetype start = 0;
    int word = 0;
    while (start < text.size()) {
        qsizetype end = text.indexOf(u' ', start);
        if (end < 0)
            end = text.size();
        if (end > start && word++ == place)
            return start;
        start = end + 1;
    }
    return text.size();
}

// Places must ascend, since a negative gap would wrap to a huge unsigned value. Page delta 2 with
// places 3, 10, 11 is stored as 2, 3, 3, 7, 1: delta, count, then gaps.
void append(QByteArray &list, qint64 pageDelta, const QList<int> &places)
{
    put(list, quint64(pageDelta));
    put(list, quint64(places.size()));
    int last = 0;
    for (const int place : places) {
        put(list, quint64(place - last));
        last = place;
    }
}

} // namespace SearchPostings
