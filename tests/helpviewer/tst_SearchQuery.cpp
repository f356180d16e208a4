// The search field's text turned into terms, the FTS expression built from
// them, and page HTML turned into text: no index, no window.
#include "search/SearchQuery.h"
#include "search/SearchSnippet.h"
#include "search/SearchText.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTest>

// Runs search text through SearchQuery::parse and checks the terms and the expression that come
// out, first for ordinary input and then for input full of operators, quotes and broken Unicode.
// The other tests cover what happens on the page side: finding a term in text, folding without
// moving characters, marking hits in a snippet and reducing HTML to a title and a body. Each _data
// method fills the table for the test of the same name, which Qt Test calls once per row.
class SearchQueryTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void terms_data();
    void terms();
    void hostileTextIsOnlyText_data();
    void hostileTextIsOnlyText();
    void shortTermsAreWholeWords_data();
    void shortTermsAreWholeWords();
    void foldingKeepsPositions();
    void snippetMarksHits();
    void pageText_data();
    void pageText();
};

void SearchQueryTest::terms_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QStringList>("terms"); // folded; "…*" a prefix, '…' a phrase
    QTest::addColumn<QString>("expression");

    QTest::newRow("words") << "Ring Buffer" << QStringList{"ring", "buffer"}
                           << R"("ring" AND "buffer")";
    QTest::newRow("C++ as written") << "C++" << QStringList{"c++"} << R"("c++")";
    QTest::newRow("C++17") << "C++17" << QStringList{"c++17"} << R"("c++17")";
    QTest::newRow("hex number") << "0x1F" << QStringList{"0x1f"} << R"("0x1f")";
    QTest::newRow("scope") << "std::vector" << QStringList{"std::vector"} << R"("std::vector")";
    QTest::newRow("underscore") << "ring_buffer" << QStringList{"ring_buffer"}
                                << R"("ring_buffer")";
    QTest::newRow("option") << "--help" << QStringList{"--help"} << R"("--help")";
    QTest::newRow("directive") << "#include" << QStringList{"#include"} << R"("#include")";
    // The term is kept although the expression is empty, so an empty expression does not mean an
    // empty query.
    QTest::newRow("C#, short") << "C#" << QStringList{"c#"} << "";
    QTest::newRow("prose punctuation") << "(see ring_buffer)," << QStringList{"see", "ring_buffer"}
                                       << R"("see" AND "ring_buffer")";
    // The run of two spaces inside the quotes becomes one, and the phrase goes into the expression
    // as a single literal.
    QTest::newRow("phrase") << R"(the "Lock  Free" queue)"
                            << QStringList{"the", "'lock free'", "queue"}
                            << R"("the" AND "lock free" AND "queue")";
    // The star leaves the text and becomes the term's prefix flag; the expression carries the bare
    // word.
    QTest::newRow("prefix") << "buff*" << QStringList{"buff*"} << R"("buff")";
    QTest::newRow("accents and case") << "CRÈME Brûlée" << QStringList{"creme", "brulee"}
                                      << R"("creme" AND "brulee")";
    // Duplicates are recognised after folding, so RING counts as a repeat of ring.
    QTest::newRow("repeated word once") << "ring RING" << QStringList{"ring"} << R"("ring")";
    QTest::newRow("short word is not looked up") << "go ring" << QStringList{"go", "ring"}
                                                 << R"("ring")";
    QTest::newRow("punctuation alone") << "... -- !!" << QStringList{} << "";
}

void SearchQueryTest::terms()
{
    QFETCH(QString, input);
    QFETCH(QStringList, terms);
    QFETCH(QString, expression);
    const SearchQuery query = SearchQuery::parse(input);
    QStringList got;
    for (const SearchQuery::Term &term : query.terms()) {
        // Writes the flags back into the text in the notation of the terms column, so one list
        // comparison covers text, flags and order.
        QString text = term.phrase ? u'\'' + term.text + u'\'' : term.text;
        got.append(term.prefix ? text + u'*' : text);
    }
    QCOMPARE(got, terms);
    QCOMPARE(query.matchExpression(), expression);
}

void SearchQueryTest::hostileTextIsOnlyText_data()
{
    QTest::addColumn<QString>("input");

    QTest::newRow("FTS operators") << "ring AND NOT buffer OR NEAR(a b) title:x ^start";
    QTest::newRow("FTS column filter") << "{title body}: ring - buffer + * ( )";
    QTest::newRow("unbalanced quote") << R"(ring "buffer)";
    QTest::newRow("lone quote") << R"(")";
    QTest::newRow("quotes inside a word") << R"(a"b"c""d)";
    QTest::newRow("SQL") << "'); DROP TABLE topics; --";
    QTest::newRow("10,000 characters") << QString(10000, u'x');
    QTest::newRow("10,000 words") << QStringLiteral("ab ").repeated(3400);
    QTest::newRow("control characters") << QStringLiteral("ring\x01\x1b[31m\tbuffer\r\n\x7f");
    // The length is given because fromUtf16 would otherwise stop at the NUL: 4 + 1 + 6 = 11 units.
    QTest::newRow("NUL") << QString::fromUtf16(u"ring\0buffer", 11);
    // fromUtf8 turns the malformed bytes into replacement characters, which the test then forbids
    // in a term.
    QTest::newRow("invalid UTF-8") << QString::fromUtf8("ring \xff\xfe\xc3( buffer \xed\xa0\x80");
    QTest::newRow("lone surrogates") << QString::fromUtf16(u"\xd800ring\xdc00");
    QTest::newRow("zero width and bidi") << QString::fromUtf16(u"ri\u200bng \u202ebuffer");
    QTest::newRow("star alone") << "* ** ***";
    QTest::newRow("empty") << "";
}

// Checks rules that hold for whatever was typed instead of exact results, so a new row needs
// nothing but its input.
void SearchQueryTest::hostileTextIsOnlyText()
{
    QFETCH(QString, input);
    const SearchQuery query = SearchQuery::parse(input);
    QVERIFY(query.terms().size() <= SearchQuery::kMaxTerms);
    // Splitting an empty string would yield one empty part and fail the quote check below, hence
    // the empty list. Folding lowers the case of typed words, so an upper-case AND can come only
    // from the joining.
    const QString expression = query.matchExpression();
    // Every term is one string literal: quotes only in doubled pairs
    // inside, nothing outside but the AND between them.
    const QStringList parts = expression.isEmpty() ? QStringList()
                                                    : expression.split(QStringLiteral(" AND "));
    for (const QString &part : parts) {
        // The size is checked because a lone quote both starts and ends with a quote.
        QVERIFY2(part.size() >= 2 && part.startsWith(u'"') && part.endsWith(u'"'),
                 qPrintable(part));
        // With the outer quotes off and the doubled pairs removed, a quote still left would end
        // the literal early: "a""b" passes, "a"b" does not.
        QVERIFY2(!part.mid(1, part.size() - 2).remove(QStringLiteral("\"\"")).contains(u'"'),
                 qPrintable(part));
    }
    for (const SearchQuery::Term &term : query.terms()) {
        QVERIFY(term.text.size() <= SearchQuery::kMaxTermLength);
        for (const QChar c : term.text) {
            QVERIFY(c.category() != QChar::Other_Control);
            QVERIFY(c != QChar::ReplacementCharacter);
        }
        // Cutting a long term between the two halves of a surrogate pair would leave a high
        // surrogate at its end. The empty check comes first because back() needs a character.
        QVERIFY(term.text.isEmpty() || !term.text.back().isHighSurrogate());
    }
}

void SearchQueryTest::shortTermsAreWholeWords_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("position");

    QTest::newRow("whole word") << "go" << "we go home" << 3;
    // Both places are refused: at 2 the word runs on into "good", at 8 it is the tail of "ago".
    QTest::newRow("not inside a word") << "go" << "a good ago" << -1;
    QTest::newRow("punctuation around") << "go" << "(go)" << 1;
    // The star lifts the condition at the end of the word, so the start of "good" matches.
    QTest::newRow("prefix of a word") << "go*" << "a good day" << 2;
    QTest::newRow("symbol term") << "c#" << "in c#, as" << 3;
    // Four letters may match inside a word, here at 4 in "string"; the whole-word rule does not
    // apply.
    QTest::newRow("long term anywhere") << "ring" << "a string" << 4;
}

void SearchQueryTest::shortTermsAreWholeWords()
{
    QFETCH(QString, term);
    QFETCH(QString, text);
    QFETCH(int, position);
    const SearchQuery query = SearchQuery::parse(term);
    // Must come before first(), which needs a non-empty list.
    QCOMPARE(query.terms().size(), 1);
    QCOMPARE(int(SearchQuery::find(text, query.terms().first())), position);
}

// Equal length lets an offset found in folded text be used on the original. The sample holds the
// risky cases: Ǖ decomposes into three characters but must fold to one, ß must not grow into "ss",
// and the emoji takes two UTF-16 units that must both survive.
void SearchQueryTest::foldingKeepsPositions()
{
    const QString text = QString::fromUtf16(u"Ǖber FAÇADE naïve déjà ß 😀 Ω");
    const QString folded = SearchQuery::fold(text);
    QCOMPARE(folded.size(), text.size());
    QCOMPARE(folded, QString::fromUtf16(u"uber facade naive deja ß 😀 ω"));
}

void SearchQueryTest::snippetMarksHits()
{
    // The hits sit behind 220 characters and in front of 260 more, so a snippet around them has to
    // be cut at both ends.
    const QString text = QStringLiteral("Lots of words before. ").repeated(10)
            + QStringLiteral("A Ring <buffer> and another ring. ")
            + QStringLiteral("Words after. ").repeated(20);
    const QString html = SearchSnippet::make(text, SearchQuery::parse(QStringLiteral("ring")));
    QVERIFY2(html.startsWith(QStringLiteral("… ")), qPrintable(html));
    QVERIFY2(html.endsWith(QStringLiteral(" …")), qPrintable(html));
    // Hits keep the case of the page, and the page's own angle brackets are escaped, so the bold
    // tags are the only mark-up here.
    QVERIFY2(html.contains(QStringLiteral("A <b>Ring</b> &lt;buffer&gt; and another <b>ring</b>.")),
             qPrintable(html));
    // The text alone is 514 characters long, so this fails if the whole of it is returned.
    QVERIFY(html.size() < 400);

    // Without a hit the snippet falls back to the beginning of the text, with no leading ellipsis
    // and nothing in bold.
    const QString none = SearchSnippet::make(text, SearchQuery::parse(QStringLiteral("zebra")));
    QVERIFY(none.startsWith(QStringLiteral("Lots of words")));
    QVERIFY(!none.contains(QStringLiteral("<b>")));
}

void SearchQueryTest::pageText_data()
{
    QTest::addColumn<QByteArray>("html");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("body");

    // An inline tag does not split a word, so "bo" and "ld" join, while the end of a heading or
    // paragraph separates words. Title and style stay out of the body.
    QTest::newRow("page") << QByteArray("<html><head><meta charset=\"utf-8\"><title>Ring "
                                        "&amp; Buffer</title><style>p { x }</style></head>"
                                        "<body><h1>Ring</h1><p>One <b>bo</b>ld\n\n  "
                                        "word.</p><p>Next</p></body></html>")
                          << "Ring & Buffer" << "Ring One bold word. Next";
    // Hexadecimal and decimal references decode to A and B, and the no-break space merges with the
    // blank before it. An unknown name, a surrogate code and a bare ampersand stay as written.
    QTest::newRow("entities") << QByteArray("<p>a &lt;b&gt; &#x41;&#66; caf&eacute; &nbsp;x "
                                            "&bogus; &#xD800; &</p>")
                              << "" << QString::fromUtf8("a <b> AB café x &bogus; &#xD800; &");
    // The tag inside the script's string must not count as mark-up, or the rest of the script
    // would leak into the body.
    QTest::newRow("comments and scripts") << QByteArray("<!-- <p>hidden</p> -->shown<script>"
                                                        "var x = '<p>';</script> too")
                                          << "" << "shown too";
    // Line breaks collapse to a space even in preformatted text, and the decoded <vector> must not
    // be taken for a tag afterwards.
    QTest::newRow("code kept as written")
            << QByteArray("<pre>#include &lt;vector&gt;\nstd::vector&lt;int&gt; v; // C++17"
                          "</pre>")
            << "" << "#include <vector> std::vector<int> v; // C++17";
    // The byte E9 is é in Latin-1 but malformed as UTF-8 here, so the row passes only if the
    // declared charset is used.
    QTest::newRow("latin-1 page") << QByteArray("<meta charset=\"iso-8859-1\"><p>caf\xe9</p>")
                                  << "" << QString::fromUtf8("café");
    // A tag that never closes swallows the rest of the input, and the space before it is trimmed.
    QTest::newRow("broken mark-up") << QByteArray("<p>text <b unclosed") << "" << "text";
}

void SearchQueryTest::pageText()
{
    QFETCH(QByteArray, html);
    QFETCH(QString, title);
    QFETCH(QString, body);
    const SearchText text = SearchText::fromHtml(html);
    QCOMPARE(text.title, title);
    QCOMPARE(text.body, body);
}

HEXLORE_TEST_GUILESS_MAIN(SearchQueryTest)
#include "tst_SearchQuery.moc"
