/*
 * Turns typed text into a bounded list of search terms and finds those terms in folded text.
 * parse() blanks out unusable characters, splits at blanks and quotes, strips prose punctuation
 * and keeps each term both as typed and folded. Term length then divides the work:
 * matchExpression() covers terms of three characters or more and shortTerms() returns the rest, so
 * a caller needs both to cover the whole query. find() follows the same division and expects text
 * that went through fold().
 */
#include "search/SearchQuery.h"

#include "search/TextFolding.h"

namespace {

// Blanks for the parser: whitespace, control and format characters, broken
// surrogates and the replacement character that invalid UTF-8 decodes to.
QString sanitized(QStringView input)
{
    QString out;
    const qsizetype n = std::min<qsizetype>(input.size(), SearchQuery::kMaxInputLength);
    out.reserve(n);
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = input[i];
        // A valid pair is copied whole. If the length limit cuts a pair in two, the high half has
        // no partner below n and becomes a blank.
        if (c.isHighSurrogate() && i + 1 < n && input[i + 1].isLowSurrogate()) {
            out.append(c);
            out.append(input[++i]);
            continue;
        }
        const bool blank = c.isSpace() || c.isSurrogate() || c == QChar::ReplacementCharacter
                || c.category() == QChar::Other_Control || c.category() == QChar::Other_Format
                || c.isNonCharacter();
        out.append(blank ? QChar(u' ') : c);
    }
    return out;
}

// A surrogate counts as a letter, since half a pair cannot be classified alone. Tokens such as
// "--" fail here and give no term.
bool hasLetterOrDigit(QStringView text)
{
    for (const QChar c : text) {
        if (c.isLetterOrNumber() || c.isSurrogate())
            return true;
    }
    return false;
}

// Punctuation that sits around a word in prose and is not part of it:
// "(see ring_buffer)," is the token ring_buffer. "+" and "#" stay at the end
// (C++, C#), "#", "-", "$" and "." at the start (#include, --help, $HOME, .NET).
QStringView trimmed(QStringView token)
{
    static const QStringView leading = u"([{<'`\u2018\u201c*";
    // The star is not in this set, so one at the end survives for parse() to read as a prefix
    // mark.
    static const QStringView trailing = u")]}>'`,;:!?.\u2019\u201d";
    while (!token.isEmpty() && leading.contains(token.front()))
        token = token.mid(1);
    while (!token.isEmpty() && trailing.contains(token.back()))
        token.chop(1);
    return token;
}

QString capped(QString text)
{
    if (text.size() > SearchQuery::kMaxTermLength) {
        text.truncate(SearchQuery::kMaxTermLength);
        // The cut may leave the first half of a surrogate pair at the end; it goes too, leaving 63
        // units.
        if (text.back().isHighSurrogate())
            text.chop(1);
    }
    return text;
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c.isSurrogate();
}

} // namespace

QString SearchQuery::fold(QStringView text)
{
    return TextFolding::fold(text);
}

SearchQuery SearchQuery::parse(QStringView input)
{
    SearchQuery query;
    const QString text = sanitized(input);
    const qsizetype n = text.size();
    qsizetype i = 0;
    // Capping comes before folding, so both forms describe the same piece of input. Duplicates are
    // judged by folded text and prefix flag: the first spelling stays, while "ring" and "ring*"
    // remain two terms.
    auto add = [&query](const QString &typed, bool phrase, bool prefix) {
        if (query.m_terms.size() >= kMaxTerms)
            return;
        Term term;
        term.typed = capped(typed);
        term.text = fold(term.typed);
        term.phrase = phrase;
        term.prefix = prefix;
        for (const Term &other : std::as_const(query.m_terms)) {
            if (other.text == term.text && other.prefix == term.prefix)
                return;
        }
        query.m_terms.append(term);
    };
    while (i < n) {
        if (text[i] == u' ') {
            ++i;
            continue;
        }
        if (text[i] == u'"') {
            // An unbalanced quote runs to the end, as readers mean it.
            qsizetype end = text.indexOf(u'"', i + 1);
            if (end < 0)
                end = n;
            const QString phrase = text.mid(i + 1, end - i - 1).simplified();
            // A single quoted word is an ordinary term, not a phrase. A star inside quotes stays
            // part of the text and asks for no prefix.
            if (hasLetterOrDigit(phrase))
                add(phrase, phrase.contains(u' '), false);
            i = end + 1;
            continue;
        }
        qsizetype end = i;
        while (end < n && text[end] != u' ' && text[end] != u'"')
            ++end;
        QStringView token = QStringView(text).mid(i, end - i);
        i = end;
        bool prefix = false;
        while (token.endsWith(u'*')) {
            token.chop(1);
            prefix = true;
        }
        token = trimmed(token);
        // Punctuation may have hidden the star: "(ring*)" becomes "ring*" only after trimming, so
        // the check is repeated.
        while (token.endsWith(u'*')) {
            token.chop(1);
            prefix = true;
        }
        if (hasLetterOrDigit(token))
            add(token.toString(), false, prefix);
    }
    return query;
}

bool SearchQuery::isShort(const Term &term)
{
    // A surrogate pair counts as one character: "c#" has two and is short, "c++" has three and is
    // not.
    qsizetype characters = 0;
    for (const QChar c : term.text) {
        if (!c.isLowSurrogate())
            ++characters;
    }
    return characters < kMinIndexedLength;
}

QString SearchQuery::matchExpression() const
{
    QStringList parts;
    for (const Term &term : m_terms) {
        if (isShort(term))
            continue;
        QString literal = term.text;
        // A doubled quote stands for a quote inside the literal, so the term cannot end it early.
        literal.replace(u'"', QStringLiteral("\"\""));
        parts.append(u'"' + literal + u'"');
    }
    return parts.join(QStringLiteral(" AND "));
}

QList<SearchQuery::Term> SearchQuery::shortTerms() const
{
    QList<Term> out;
    for (const Term &term : m_terms) {
        if (isShort(term))
            out.append(term);
    }
    return out;
}

QStringList SearchQuery::typedTerms() const
{
    QStringList out;
    for (const Term &term : m_terms)
        out.append(term.typed);
    return out;
}

bool SearchQuery::isWordCharacter(QChar c)
{
    return isWordChar(c);
}

qsizetype SearchQuery::find(QStringView foldedText, const Term &term, qsizetype from)
{
    // An empty term would match at every position, and the front() and back() calls below need at
    // least one character.
    if (term.text.isEmpty())
        return -1;
    const bool whole = isShort(term);
    for (qsizetype pos = foldedText.indexOf(term.text, from); pos >= 0;
         pos = foldedText.indexOf(term.text, pos + 1)) {
        if (!whole)
            return pos;
        const qsizetype end = pos + term.text.size();
        // A boundary is only asked for where the term itself has a word character at that edge. So
        // "c#" is found in "c#5", while "go" skips "gopher" and matches the later word in "gopher
        // go", unless it is a prefix.
        const bool startsWord = pos == 0 || !isWordChar(foldedText[pos - 1])
                || !isWordChar(term.text.front());
        const bool endsWord = term.prefix || end == foldedText.size()
                || !isWordChar(foldedText[end]) || !isWordChar(term.text.back());
        if (startsWord && endsWord)
            return pos;
    }
    return -1;
}
