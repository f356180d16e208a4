#pragma once

#include <QList>

// How close together the terms of a query stand in a text, the measure by
// which the search ranks topics within "title first" (see SearchIndex.h).
// Places are word numbers (see SearchPostings); a term of several words,
// a quoted phrase, spans as many.
namespace SearchProximity {

// Best first. A text with a single term of the query counts as the phrase.
enum class Closeness {
    Phrase,  // every term in the query's order, word after word, nothing but
             // punctuation between them: "Volume 12, Number 3"
    InOrder, // in the query's order within a short window
    Near,    // within a short window, in another order
    Apart,   // all there, but not together
    Missing, // not every term is in the text
};

// The words a window may hold beyond the terms themselves.
constexpr int kWindowSlack = 3;

struct Span
{
    int start; // first word
    int end;   // one past the last word
};

// The closeness of the terms, given for each term its places in the text,
// in order. *start, when given, gets the first word of the best window
// found: where the terms stand together, else the first place of any.
Closeness measure(const QList<QList<Span>> &places, int *start = nullptr);

} // namespace SearchProximity
