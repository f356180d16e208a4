/*
 * Extracts a plain-text title and body from an HTML page. fromHtml() decodes the bytes, then makes
 * one forward pass that alternates between a run of text and the tag after it. Two pieces of
 * state, inTitle and hiddenUntil, decide whether a run goes to the title, to the body or nowhere.
 * appendText() decodes entities and collapses blanks, while breakWord() puts a blank where a
 * block-level tag separates words; both look at the end of the output so far, so blanks also
 * collapse across tags.
 */
#include "search/SearchText.h"

#include <QStringDecoder>

namespace {

// The value is a single UTF-16 unit, so a named entity can only stand for one character of the
// basic plane.
struct Entity
{
    const char16_t *name;
    char16_t value;
};

// The named entities pages use in practice; numeric ones are decoded too.
constexpr Entity kEntities[] = {
        {u"amp", u'&'},       {u"lt", u'<'},         {u"gt", u'>'},        {u"quot", u'"'},
        {u"apos", u'\''},     {u"nbsp", u' '},       {u"copy", u'\u00a9'}, {u"reg", u'\u00ae'},
        {u"trade", u'\u2122'}, {u"mdash", u'\u2014'}, {u"ndash", u'\u2013'},
        {u"hellip", u'\u2026'}, {u"lsquo", u'\u2018'}, {u"rsquo", u'\u2019'},
        {u"ldquo", u'\u201c'}, {u"rdquo", u'\u201d'}, {u"laquo", u'\u00ab'},
        {u"raquo", u'\u00bb'}, {u"middot", u'\u00b7'}, {u"bull", u'\u2022'},
        {u"euro", u'\u20ac'}, {u"eacute", u'\u00e9'}, {u"egrave", u'\u00e8'},
        {u"agrave", u'\u00e0'}, {u"auml", u'\u00e4'}, {u"ouml", u'\u00f6'},
        {u"uuml", u'\u00fc'}, {u"szlig", u'\u00df'}, {u"ccedil", u'\u00e7'},
        {u"times", u'\u00d7'}, {u"shy", u'\u00ad'},
};

// Elements whose content is not text the reader sees.
bool isHidden(QStringView tag)
{
    return tag == u"script" || tag == u"style" || tag == u"head" || tag == u"template";
}

// Elements that end a word: their text must not run into the next one's.
bool breaksWords(QStringView tag)
{
    // Inline tags are absent, so "<b>ring</b>_buffer" stays one word, while
    // "<li>one</li><li>two</li>" gives "one two".
    static const QStringView blocks[] = {u"p", u"br", u"div", u"h1", u"h2", u"h3", u"h4", u"h5",
                                         u"h6", u"li", u"ul", u"ol", u"dl", u"dt", u"dd",
                                         u"tr", u"td", u"th", u"table", u"pre", u"blockquote",
                                         u"hr", u"img", u"section", u"article", u"title",
                                         u"body", u"caption", u"figure", u"figcaption"};
    for (QStringView block : blocks) {
        if (tag == block)
            return true;
    }
    return false;
}

// Appends decoded text, collapsing every run of blanks to one space.
void appendText(QString &out, QStringView text)
{
    qsizetype i = 0;
    while (i < text.size()) {
        QChar c = text[i];
        QString decoded;
        if (c == u'&') {
            const qsizetype semicolon = text.indexOf(u';', i + 1);
            // The name must have one to nine characters, so a lone ampersand does not pair with a
            // semicolon far along in the text.
            if (semicolon > i + 1 && semicolon - i <= 10) {
                const QStringView name = text.mid(i + 1, semicolon - i - 1);
                if (name.startsWith(u'#')) {
                    bool ok = false;
                    const uint code = name.startsWith(u"#x") || name.startsWith(u"#X")
                            ? name.mid(2).toUInt(&ok, 16)
                            : name.mid(1).toUInt(&ok, 10);
                    // Zero, surrogate values and numbers past the end of Unicode are refused; such
                    // a reference stays in the text as written.
                    if (ok && code > 0 && code <= 0x10ffff && !(code >= 0xd800 && code < 0xe000)) {
                        const char32_t ucs = code;
                        decoded = QString::fromUcs4(&ucs, 1);
                    }
                } else {
                    for (const Entity &entity : kEntities) {
                        if (name == QStringView(entity.name)) {
                            decoded = QChar(entity.value);
                            break;
                        }
                    }
                }
                // A null string means nothing was recognised. The ampersand then falls through as
                // an ordinary character, which keeps "AT&T" intact.
                if (!decoded.isNull()) {
                    i = semicolon + 1;
                    // One code point may give two units: "&#x1F600;" appends a surrogate pair.
                    // Decoded blanks collapse like literal ones, and a decoded soft hyphen is
                    // dropped so that it does not split a word.
                    for (const QChar d : std::as_const(decoded)) {
                        if (d.isSpace()) {
                            if (!out.isEmpty() && out.back() != u' ')
                                out.append(u' ');
                        } else if (d != u'\u00ad') {
                            out.append(d);
                        }
                    }
                    continue;
                }
            }
        }
        if (c.isSpace() || c.category() == QChar::Other_Control) {
            // With empty output no blank is added, so the result never starts with one.
            if (!out.isEmpty() && out.back() != u' ')
                out.append(u' ');
        } else {
            out.append(c);
        }
        ++i;
    }
}

void breakWord(QString &out)
{
    if (!out.isEmpty() && out.back() != u' ')
        out.append(u' ');
}

} // namespace

SearchText SearchText::fromHtml(const QByteArray &html)
{
    QStringDecoder decoder = QStringDecoder::decoderForHtml(html);
    // Without a usable decoder for the page's encoding, the bytes are read as UTF-8.
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    const QString source = decoder.decode(html);
    const QStringView text(source);

    SearchText page;
    QString title;
    bool inTitle = false;
    QString hiddenUntil; // the closing tag of the hidden element we are in
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype lt = text.indexOf(u'<', i);
        const qsizetype runEnd = lt < 0 ? text.size() : lt;
        // The title usually sits inside the hidden head element, so inTitle overrides hiding.
        if (hiddenUntil.isEmpty() || inTitle)
            appendText(inTitle ? title : page.body, text.mid(i, runEnd - i));
        if (lt < 0)
            break;
        // Comments are handled before tags because they may contain ">", which would end a tag too
        // early. An unclosed comment swallows the rest of the page.
        if (text.mid(lt).startsWith(u"<!--")) {
            const qsizetype close = text.indexOf(u"-->", lt + 4);
            i = close < 0 ? text.size() : close + 3;
            continue;
        }
        const qsizetype gt = text.indexOf(u'>', lt + 1);
        // A tag that is never closed ends the scan; the text gathered before it is kept.
        if (gt < 0)
            break;
        QStringView tag = text.mid(lt + 1, gt - lt - 1);
        const bool closing = tag.startsWith(u'/');
        if (closing)
            tag = tag.mid(1);
        qsizetype nameEnd = 0;
        // The name stops at the first other character, so "br/" gives "br", and "!DOCTYPE" gives
        // an empty name that matches no element.
        while (nameEnd < tag.size() && (tag[nameEnd].isLetterOrNumber()))
            ++nameEnd;
        const QString name = tag.left(nameEnd).toString().toLower();
        i = gt + 1;

        // This comes before the hidden check, which would otherwise skip the title tags inside
        // head.
        if (name == u"title") {
            inTitle = !closing;
            continue;
        }
        if (!hiddenUntil.isEmpty()) {
            // Only the closing tag of the element that started the hiding ends it: a "</style>"
            // inside head changes nothing.
            if (closing && name == hiddenUntil)
                hiddenUntil.clear();
            continue;
        }
        // A tag ending in a slash has no closing tag to wait for, and hiding from it on could lose
        // the rest of the page.
        if (!closing && isHidden(name) && !tag.endsWith(u'/')) {
            hiddenUntil = name;
            continue;
        }
        if (breaksWords(name))
            breakWord(page.body);
    }
    // Collapsing leaves at most one blank at the end, which is removed here.
    page.title = title.trimmed();
    page.body = page.body.trimmed();
    return page;
}
