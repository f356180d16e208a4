#pragma once

#include "search/SearchQuery.h"

#include <QString>

// The few lines of a topic's text around the first hit of a query, as HTML
// with every hit in <b>, for the result list.
namespace SearchSnippet {

// text is the topic's text as indexed (blanks collapsed). About `length`
// characters, cut at blanks, with "…" where text was left out. Without a
// hit, the start of the text. With `around`, the first hit from that
// character on, and only the text near it is looked at: the ranking knows
// where the terms stand, and folding a whole page for each of fifty results
// would cost more than the search.
QString make(const QString &text, const SearchQuery &query, int length = 180,
             qsizetype around = -1);

} // namespace SearchSnippet
