#include "search/SearchSnippet.h"

#include <QList>

#include <algorithm>

namespace SearchSnippet {

QString make(const QString &text, const SearchQuery &query, int length)
{
    const QString folded = SearchQuery::fold(text);
    qsizetype first = -1;
    for (const SearchQuery::Term &term : query.terms()) {
        const qsizetype pos = SearchQuery::find(folded, term);
        if (pos >= 0 && (first < 0 || pos < first))
            first = pos;
    }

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
