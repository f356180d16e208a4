#pragma once

#include "search/SearchQuery.h"

#include <QList>
#include <QStringView>

// How close together the terms of a query stand in a text, the measure by
// which the search ranks topics within "title first" (see SearchIndex.h).
namespace SearchProximity {

// Best first. A text with a single term of the query counts as the phrase.
enum class Closeness {
    Phrase,  // every term in the query's order, nothing but blanks and
             // punctuation between them: "Volume 12, Number 3"
    InOrder, // in the query's order within a short window
    Near,    // within a short window, in another order
    Apart,   // all there, but not together
    Missing, // not every term is in the text
};

// The blanks and words a window may hold beyond the terms themselves, in
// characters: about three everyday words.
constexpr int kWindowSlack = 20;

// The closeness of `terms` in `foldedText` (see SearchQuery::fold).
Closeness measure(QStringView foldedText, const QList<SearchQuery::Term> &terms);

// The most characters between the end of the first term and the start of
// the last in a window that can count as Near: what the full-text index's
// NEAR must allow so that it finds every such text.
int windowChars(const QList<SearchQuery::Term> &terms);

} // namespace SearchProximity
