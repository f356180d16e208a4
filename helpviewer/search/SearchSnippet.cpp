#include "search/SearchSnippet.h"

#include "search/TextFolding.h"

#include <QList>

#include <algorithm>

namespace SearchSnippet {

QString make(const QString &text, const SearchQuery &query, int length, qsizetype around)
{
    // Only the part of the text the snippet can come from is folded; hits
    // are found in the folded part and cut from the text as written.
    qsizetype regionStart = 0;
    qsizetype regionEnd = text.size();
    if (around >= 0 && around < text.size()) {
        regionStart = std::max<qsizetype>(0, around - length / 4);
        regionEnd = std::min<qsizetype>(text.size(), around + length + length / 4);
    }
    const QStringView region = QStringView(text).mid(regionStart, regionEnd - regionStart);
    const TextFolding::Folded folded = TextFolding::foldMapped(region);
    // The text's range [from, to) of a hit at folded position pos.
    const auto hit = [&](qsizetype pos, qsizetype size) {
        const auto [from, to] = folded.original(region, pos, pos + size);
        return std::pair<qsizetype, qsizetype>(regionStart + from, regionStart + to);
    };
    const qsizetype searchFrom =
            around > regionStart
                    ? std::lower_bound(folded.from.cbegin(), folded.from.cend(), around - regionStart)
                              - folded.from.cbegin()
                    : 0;
    qsizetype first = -1;
    for (const SearchQuery::Term &term : query.terms()) {
        const qsizetype pos = SearchQuery::find(folded.text, term, searchFrom);
        if (pos < 0)
            continue;
        const qsizetype at = hit(pos, term.text.size()).first;
        if (first < 0 || at < first)
            first = at;
    }

    // Some words of context before the hit, then cut at blanks.
    qsizetype start = first < 0 ? 0 : std::max<qsizetype>(0, first - length / 6);
    if (start > 0) {
        const qsizetype blank = text.indexOf(u' ', start);
        start = (blank < 0 || blank > first) ? start : blank + 1;
    }
    qsizetype end = std::min<qsizetype>(regionEnd, start + length);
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
        for (qsizetype pos = SearchQuery::find(folded.text, term); pos >= 0;
             pos = SearchQuery::find(folded.text, term, pos + term.text.size())) {
            const auto [from, to] = hit(pos, term.text.size());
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
