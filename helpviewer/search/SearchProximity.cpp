#include "search/SearchProximity.h"

#include "search/SearchQuery.h"

#include <QVarLengthArray>

#include <algorithm>

namespace SearchProximity {

namespace {

// The first place in `spans` that starts at or after `from`.
const Span *firstFrom(const QList<Span> &spans, int from)
{
    const auto it = std::lower_bound(spans.begin(), spans.end(), from,
                                     [](const Span &span, int pos) { return span.start < pos; });
    return it == spans.end() ? nullptr : &*it;
}

} // namespace

Closeness measure(const QList<QList<Span>> &places, int *start)
{
    int ignored = 0;
    int &at = start ? *start : ignored;
    at = -1;
    const qsizetype k = places.size();
    int termWords = 0;
    for (const QList<Span> &spans : places) {
        if (!spans.isEmpty() && (at < 0 || spans.front().start < at))
            at = spans.front().start;
    }
    for (const QList<Span> &spans : places) {
        if (spans.isEmpty())
            return Closeness::Missing;
        termWords += spans.front().end - spans.front().start;
    }
    if (k <= 1)
        return Closeness::Phrase;
    const int allowed = termWords + kWindowSlack;

    // In the query's order: from each place of the first term, the earliest
    // place of each next one after it gives the shortest chain from there.
    bool inOrder = false;
    int inOrderAt = -1;
    for (const Span &first : places[0]) {
        bool phrase = true;
        const Span *last = &first;
        for (qsizetype t = 1; t < k && last; ++t) {
            const Span *next = firstFrom(places[t], last->end);
            phrase = phrase && next && next->start == last->end;
            last = next;
        }
        if (!last)
            break; // a later start finds no chain either
        if (phrase) {
            at = first.start;
            return Closeness::Phrase;
        }
        if (!inOrder && last->end - first.start <= allowed) {
            inOrder = true;
            inOrderAt = first.start;
        }
    }
    if (inOrder) {
        at = inOrderAt;
        return Closeness::InOrder;
    }

    // In any order: the shortest window holding a place of every term,
    // moving the earliest of the current places on, one at a time.
    QVarLengthArray<qsizetype, SearchQuery::kMaxTerms> next(k, 0);
    while (true) {
        qsizetype earliest = 0;
        int end = 0;
        for (qsizetype t = 0; t < k; ++t) {
            const Span &span = places[t][next[t]];
            if (span.start < places[earliest][next[earliest]].start)
                earliest = t;
            end = std::max(end, span.end);
        }
        if (end - places[earliest][next[earliest]].start <= allowed) {
            at = places[earliest][next[earliest]].start;
            return Closeness::Near;
        }
        if (++next[earliest] == places[earliest].size())
            break;
    }
    return Closeness::Apart;
}

} // namespace SearchProximity
