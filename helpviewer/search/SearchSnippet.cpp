#include "search/SearchSnippet.h"

#include "search/SearchPostings.h"

#include <QList>

#include <algorithm>

namespace SearchSnippet {

QString make(const QString &text, const SearchQuery &query, int length, qsizetype around)
{
    // Only the part of the text the snippet can come from is folded; its
    // positions are the text's (folding keeps one character for one).
    qsizetype regionStart = 0;
    qsizetype regionEnd = text.size();
    if (around >= 0 && around < text.size()) {
        regionStart = std::max<qsizetype>(0, around - length / 4);
        regionEnd = std::min<qsizetype>(text.size(), around + length + length / 4);
    }
    QString folded(regionStart, u' ');
    folded += SearchPostings::fold(QStringView(text).mid(regionStart, regionEnd - regionStart));
    qsizetype first = -1;
    for (const SearchQuery::Term &term : query.terms()) {
        const qsizetype pos = SearchQuery::find(folded, term, std::max<qsizetype>(regionStart, around));
        if (pos >= 0 && (first < 0 || pos < first))
            first = pos;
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
    const QStringView window = QStringView(folded).mid(0, end);
    for (const SearchQuery::Term &term : query.terms()) {
        for (qsizetype pos = SearchQuery::find(window, term, start); pos >= 0;
             pos = SearchQuery::find(window, term, pos + term.text.size())) {
            marks.append({pos, std::min<qsizetype>(end, pos + term.text.size())});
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
