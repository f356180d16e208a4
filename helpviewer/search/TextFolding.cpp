#include "search/TextFolding.h"

namespace TextFolding {

namespace {

// Appends c folded, remembering where it came from. Canonical forms give
// their base letter (repeated for letters with two marks); compatibility
// forms of letters, the ligatures among them, give all their letters.
void append(Folded &out, QChar c, qsizetype at, int depth = 0)
{
    // Most text is ASCII, where folding only lowers capitals.
    if (const char16_t u = c.unicode(); u < 0x80) {
        out.text.append(QChar(u >= u'A' && u <= u'Z' ? char16_t(u + 0x20) : u));
        out.from.append(at);
        return;
    }
    if (c == QChar::Nbsp || c == QChar::LineSeparator || c == u'\u202f') {
        out.text.append(u' ');
        out.from.append(at);
        return;
    }
    if (c.category() == QChar::Mark_NonSpacing)
        return;
    const QChar::Decomposition tag = c.decompositionTag();
    if (depth < 4 && (tag == QChar::Canonical || (tag == QChar::Compat && c.isLetter()))) {
        const QString parts = c.decomposition();
        if (!parts.isEmpty() && parts.front() != c && !parts.front().isSurrogate()) {
            for (QChar part : parts)
                append(out, part, at, depth + 1);
            return;
        }
    }
    out.text.append(c.toCaseFolded());
    out.from.append(at);
}

} // namespace

Folded foldMapped(QStringView text)
{
    Folded out;
    out.text.reserve(text.size());
    out.from.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            // Letters outside the basic plane are kept as written, whole.
            const QString pair = text.mid(i, 2).toString().toCaseFolded();
            for (QChar unit : pair) {
                out.text.append(unit);
                out.from.append(i);
            }
            ++i;
            continue;
        }
        append(out, c, i);
    }
    return out;
}

QString fold(QStringView text)
{
    return foldMapped(text).text;
}

std::pair<qsizetype, qsizetype> Folded::original(QStringView source, qsizetype begin,
                                                 qsizetype end) const
{
    if (begin >= end || begin >= from.size())
        return {source.size(), source.size()};
    const qsizetype start = from.at(begin);
    qsizetype stop = from.at(std::min(end, from.size()) - 1) + 1;
    if (stop < source.size() && source[stop].isLowSurrogate())
        ++stop;
    while (stop < source.size() && source[stop].category() == QChar::Mark_NonSpacing)
        ++stop;
    return {start, stop};
}

} // namespace TextFolding
