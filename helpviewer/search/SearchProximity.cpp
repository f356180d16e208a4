#include "search/SearchProximity.h"

#include <algorithm>

namespace SearchProximity {

namespace {

// Enough to find the best window in any real page; a word repeated more
// often than this in one page says little about where the others stand.
constexpr int kMaxOccurrences = 256;
// Between two words of a phrase: a blank, or punctuation and a blank.
constexpr int kPhraseGap = 3;

struct Span
{
    qsizetype start;
    qsizetype end;
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

bool onlyPunctuation(QStringView between)
{
    if (between.size() > kPhraseGap)
        return false;
    return std::none_of(between.begin(), between.end(), isWordChar);
}

// The first occurrence in `spans` that starts at or after `from`.
const Span *firstFrom(const QList<Span> &spans, qsizetype from)
{
    const auto it = std::lower_bound(spans.begin(), spans.end(), from,
                                     [](const Span &span, qsizetype pos) { return span.start < pos; });
    return it == spans.end() ? nullptr : &*it;
}

} // namespace

int windowChars(const QList<SearchQuery::Term> &terms)
{
    qsizetype total = 0;
    for (const SearchQuery::Term &term : terms)
        total += term.text.size();
    // Trigram positions: two more between two words than characters.
    return int(total + kWindowSlack + terms.size() + 2);
}

Closeness measure(QStringView foldedText, const QList<SearchQuery::Term> &terms)
{
    const qsizetype k = terms.size();
    QList<QList<Span>> hits(k);
    qsizetype termChars = 0;
    for (qsizetype t = 0; t < k; ++t) {
        const SearchQuery::Term &term = terms[t];
        for (qsizetype pos = SearchQuery::find(foldedText, term);
             pos >= 0 && hits[t].size() < kMaxOccurrences;
             pos = SearchQuery::find(foldedText, term, pos + 1)) {
            hits[t].append({pos, pos + term.text.size()});
        }
        if (hits[t].isEmpty())
            return Closeness::Missing;
        termChars += term.text.size();
    }
    if (k == 1)
        return Closeness::Phrase;
    const qsizetype allowed = termChars + kWindowSlack + (k - 1);

    // In the query's order: from each place of the first term, the earliest
    // place of each next one after it gives the shortest chain from there.
    bool inOrder = false;
    for (const Span &first : std::as_const(hits[0])) {
        bool phrase = true;
        const Span *last = &first;
        for (qsizetype t = 1; t < k && last; ++t) {
            const Span *next = firstFrom(hits[t], last->end);
            if (next && phrase)
                phrase = onlyPunctuation(foldedText.mid(last->end, next->start - last->end));
            last = next;
        }
        if (!last)
            break; // later starts find no chain either
        if (phrase)
            return Closeness::Phrase;
        if (last->end - first.start <= allowed)
            inOrder = true;
    }
    if (inOrder)
        return Closeness::InOrder;

    // In any order: the shortest window holding every term, over all places
    // in text order.
    struct Place
    {
        Span span;
        qsizetype term;
    };
    QList<Place> places;
    for (qsizetype t = 0; t < k; ++t) {
        for (const Span &span : std::as_const(hits[t]))
            places.append({span, t});
    }
    std::sort(places.begin(), places.end(),
              [](const Place &a, const Place &b) { return a.span.start < b.span.start; });
    QList<int> inWindow(k, 0);
    qsizetype covered = 0;
    qsizetype left = 0;
    for (qsizetype right = 0; right < places.size(); ++right) {
        if (inWindow[places[right].term]++ == 0)
            ++covered;
        while (covered == k) {
            qsizetype end = 0;
            for (qsizetype i = left; i <= right; ++i)
                end = std::max(end, places[i].span.end);
            if (end - places[left].span.start <= allowed)
                return Closeness::Near;
            if (--inWindow[places[left].term] == 0)
                --covered;
            ++left;
        }
    }
    return Closeness::Apart;
}

} // namespace SearchProximity
