#include "search/SearchSnippet.h"

#include "search/TextFolding.h"

#include <QList>

#include <algorithm>

namespace SearchSnippet {

QString make(const QString &text, const SearchQuery &query, int length)
{
    // Hits are found in the folded text and cut from the original.
    const TextFolding::Folded mapped = TextFolding::foldMapped(text);
    const QString &folded = mapped.text;
    qsizetype firstFolded = -1;
    for (const SearchQuery::Term &term : query.terms()) {
        const qsizetype pos = SearchQuery::find(folded, term);
        if (pos >= 0 && (firstFolded < 0 || pos < firstFolded))
            firstFolded = pos;
    }
    const qsizetype first = firstFolded < 0 ? -1 : mapped.from.at(firstFolded);

    // Some words of context before the hit, then cut at blanks.
    qsizetype start = first < 0 ? 0 : std::max<qsizetype>(0, first - length / 6);
    if (start > 0) {
        const qsizetype blank = text.indexOf(u' ', start);
        start = (blank < 0 || blank > first) ? start : blank + 1;
    }
    qsizetype end = std::min<qsizetype>(text.size(), start + length);
    if (end < text.size()) {
        const qsizetype blank = text.lastIndexOf(u' ', end);
        if (blank > start && blank > first)
            end = blank;
    }
    // Never cut a surrogate pair in two.
    if (start > 0 && text[start].isLowSurrogate())
        ++start;
    if (end < text.size() && end > start && text[end - 1].isHighSurrogate())
        --end;

    // Every hit inside the window, overlapping ones merged.
    QList<std::pair<qsizetype, qsizetype>> marks;
    for (const SearchQuery::Term &term : query.terms()) {
        for (qsizetype pos = SearchQuery::find(folded, term); pos >= 0;
             pos = SearchQuery::find(folded, term, pos + term.text.size())) {
            const auto [from, to] = mapped.original(text, pos, pos + term.text.size());
            if (from >= end)
                break;
            if (to > start)
                marks.append({std::max(from, start), std::min(end, to)});
        }
    }
    std::sort(marks.begin(), marks.end());

    QString html;
    if (start > 0)
        html += QStringLiteral("… ");
    qsizetype at = start;
    for (const auto &[from, to] : std::as_const(marks)) {
        if (to <= at)
            continue;
        const qsizetype begin = std::max(from, at);
        html += text.mid(at, begin - at).toHtmlEscaped();
        html += QStringLiteral("<b>") + text.mid(begin, to - begin).toHtmlEscaped()
                + QStringLiteral("</b>");
        at = to;
    }
    html += text.mid(at, end - at).toHtmlEscaped();
    if (end < text.size())
        html += QStringLiteral(" …");
    return html;
}

} // namespace SearchSnippet
