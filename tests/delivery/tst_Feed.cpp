// The issue feed, the stamp in its signature, and the hash of an issue file.
#include "delivery/Feed.h"
#include "delivery/IssueStamp.h"
#include "delivery/Sha256.h"

#include "TestEnvironment.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace hexlore::delivery;

// Lets QList<FeedItem> serve as a column type in roundTrip_data(). The macro has to stand at
// global scope, hence the full name.
Q_DECLARE_METATYPE(hexlore::delivery::FeedItem)

namespace {

// The SHA-256 of "abc", which sha256() relies on. The feed tests only need it as 64 well-formed
// hex digits. It must stay above kItem, which is built from it at start-up.
const QByteArray kHash = QByteArrayLiteral(
    "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");

// One item in the documented shape, with `extra` added inside it and any
// `replace` pairs applied, wrapped in a channel.
QByteArray feedWith(const QByteArray &itemBody, const QByteArray &more = {})
{
    // The text in more lands after the closing item tag but still inside the channel, so it can
    // add a second item or even close the channel and open another. The hexlore prefix is bound on
    // the rss element, so items can use it freely.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<rss version=\"2.0\" xmlns:hexlore=\"https://www.brindlecote.example/hexlore/ns/feed/1\">"
           "<channel><title>Hexlore Newsletter</title><link>https://www.brindlecote.example/hexlore/"
           "</link><description>d</description><item>" +
           itemBody + "</item>" + more + "</channel></rss>\n";
}

// The rows below cut exact pieces out of this text. If its wording changes, a replacement that no
// longer matches does nothing, and the row then feeds an intact item to the parser.
const QByteArray kItem = "<title>Volume 7, Number 4</title>"
                         "<enclosure url=\"hexlore-v7n4.bch\" length=\"2411520\" "
                         "type=\"application/x-hexlore-issue\"/>"
                         "<hexlore:volume>7</hexlore:volume><hexlore:number>4</hexlore:number>"
                         "<hexlore:date>2026-12-01</hexlore:date>"
                         "<hexlore:sha256>" +
                         kHash + "</hexlore:sha256>";

QByteArray itemWith(const QByteArray &from, const QByteArray &to)
{
    // Works on a copy and replaces every occurrence of from, so callers pass enough context to hit
    // one place: ">4</hexlore:number>" rather than "4", which also occurs in the title, the url
    // and the hash.
    return QByteArray(kItem).replace(from, to);
}

// The number doubles as the month of the date, so it must lie between 1 and 12. Title and type are
// not set here, and roundTrip() depends on that when it checks what the writer and parser supply.
FeedItem item(int volume, int number, std::optional<int> message = std::nullopt)
{
    FeedItem i;
    i.volume = volume;
    i.number = number;
    i.date = QDate(2026, number, 1);
    i.url = QUrl(QStringLiteral("hexlore-v%1n%2.bch").arg(volume).arg(number));
    i.length = 1000 + number;
    i.sha256Hex = kHash;
    i.messageTopic = message;
    return i;
}

} // namespace

// The parser is tested from both sides: documentedShape() and refused() feed it handwritten XML,
// while roundTrip() feeds it the output of writeFeed(). The handwritten side matters because a
// mistake shared by writer and parser would pass the round trip unnoticed.
class TestFeed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void documentedShape();
    void roundTrip_data();
    void roundTrip();
    void relativeUrlsResolve();
    void refused_data();
    void refused();
    void newerIssue();
    void stamp_data();
    void stamp();
    void sha256();
};

void TestFeed::documentedShape()
{
    QString error;
    // With an empty base address the enclosure's url stays relative, as the comparison below
    // expects.
    const auto feed = parseFeed(feedWith(kItem + "<hexlore:message>1200</hexlore:message>"),
                                QUrl(), &error);
    QVERIFY2(feed, qPrintable(error));
    QCOMPARE(feed->title, QStringLiteral("Hexlore Newsletter"));
    QCOMPARE(feed->items.size(), 1);
    const FeedItem &i = feed->items.first();
    QCOMPARE(i.volume, 7);
    QCOMPARE(i.number, 4);
    QCOMPARE(i.date, QDate(2026, 12, 1));
    QCOMPARE(i.url, QUrl(QStringLiteral("hexlore-v7n4.bch")));
    QCOMPARE(i.length, 2411520);
    QCOMPARE(i.type, QStringLiteral("application/x-hexlore-issue"));
    QCOMPARE(i.sha256Hex, kHash);
    QCOMPARE(i.messageTopic, std::optional<int>(1200));
    QCOMPARE(i.title, QStringLiteral("Volume 7, Number 4"));
}

void TestFeed::roundTrip_data()
{
    QTest::addColumn<QList<FeedItem>>("items");
    QTest::newRow("no items") << QList<FeedItem>{};
    QTest::newRow("one, no message") << QList<FeedItem>{item(7, 4)};
    QTest::newRow("one with a message") << QList<FeedItem>{item(7, 4, 1200)};
    // Listed newest first, 8/1 then 7/12 then 7/4, because the parser refuses another order. The
    // -5 shows that a negative message number survives the trip.
    QTest::newRow("several, across volumes")
        << QList<FeedItem>{item(8, 1, 1201), item(7, 12), item(7, 4, -5)};
    // The blank and the ampersand in the url, and the brackets, ampersand and quotes in the title,
    // all need escaping on the way out and must come back unchanged.
    FeedItem odd = item(7, 5);
    odd.url = QUrl(QStringLiteral("https://cdn.example/a file & more.bch"));
    odd.title = QStringLiteral("Spring <special> & \"quoted\"");
    QTest::newRow("absolute url, markup in title") << QList<FeedItem>{odd};
}

void TestFeed::roundTrip()
{
    QFETCH(QList<FeedItem>, items);
    Feed feed{QStringLiteral("Hexlore Newsletter"),
              QUrl(QStringLiteral("https://www.brindlecote.example/hexlore/")), items,
              QStringLiteral("Issues")};
    QString error;
    const auto back = parseFeed(writeFeed(feed), QUrl(), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->title, feed.title);
    QCOMPARE(back->link, feed.link);
    QCOMPARE(back->items.size(), items.size());
    for (qsizetype n = 0; n < items.size(); ++n) {
        const FeedItem &a = items.at(n);
        const FeedItem &b = back->items.at(n);
        QCOMPARE(b.volume, a.volume);
        QCOMPARE(b.number, a.number);
        QCOMPARE(b.date, a.date);
        QCOMPARE(b.url, a.url);
        QCOMPARE(b.length, a.length);
        // Compared with the fixed text and not with a.type, since item() leaves the type alone.
        QCOMPARE(b.type, QStringLiteral("application/x-hexlore-issue"));
        QCOMPARE(b.sha256Hex, a.sha256Hex);
        QCOMPARE(b.messageTopic, a.messageTopic);
        // An item without a title comes back with one made from its numbers: item(7, 12) returns
        // as "Volume 7, Number 12".
        QCOMPARE(b.title, a.title.isEmpty()
                              ? QStringLiteral("Volume %1, Number %2").arg(a.volume).arg(a.number)
                              : a.title);
    }
}

void TestFeed::relativeUrlsResolve()
{
    // A relative url replaces the last path segment, feed.xml. The second case climbs one folder
    // first, so /hexlore/ disappears from the result.
    const QUrl feedUrl(QStringLiteral("https://www.brindlecote.example/hexlore/feed.xml"));
    QString error;
    auto feed = parseFeed(feedWith(kItem), feedUrl, &error);
    QVERIFY2(feed, qPrintable(error));
    QCOMPARE(feed->items.first().url,
             QUrl(QStringLiteral("https://www.brindlecote.example/hexlore/hexlore-v7n4.bch")));
    feed = parseFeed(feedWith(itemWith("hexlore-v7n4.bch", "../issues/7/4.bch")), feedUrl, &error);
    QVERIFY2(feed, qPrintable(error));
    QCOMPARE(feed->items.first().url,
             QUrl(QStringLiteral("https://www.brindlecote.example/issues/7/4.bch")));
}

void TestFeed::refused_data()
{
    QTest::addColumn<QByteArray>("xml");
    // Only a fragment of the message: refused() looks for it with contains(), so the rest of the
    // wording may change. The fragment ties each row to its own reason for refusal.
    QTest::addColumn<QString>("expectedError");

    QTest::newRow("not XML") << QByteArray("hello") << "feed line";
    QTest::newRow("empty") << QByteArray() << "feed line";
    QTest::newRow("not rss") << QByteArray("<feed/>") << "not an RSS feed";
    QTest::newRow("RSS 0.91") << QByteArray("<rss version=\"0.91\"><channel/></rss>")
                              << "not an RSS 2.0 feed";
    QTest::newRow("no channel") << QByteArray("<rss version=\"2.0\"/>") << "no channel";
    // The extra text closes the first channel and opens a second, which the closing tag in
    // feedWith() then ends. The XML is well formed, so only the count of channels is at fault.
    QTest::newRow("two channels") << feedWith(kItem, "</channel><channel>")
                                  << "more than one channel";
    // The closing rss tag and newline take 7 bytes, so chopping 8 also removes the last bracket of
    // the channel's closing tag and the text stops inside a tag.
    QTest::newRow("unclosed") << feedWith(kItem).chopped(8) << "feed line";
    // Each level multiplies by ten: c is ten times b, b is ten times a, and a is 10 characters, so
    // the title would grow to 1000. The expected message names the declaration itself, not the
    // size of the result.
    QTest::newRow("entity expansion")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">"
                      "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
                      "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
                      "<rss version=\"2.0\"><channel><title>&c;</title></channel></rss>")
        << "document type declaration";
    QTest::newRow("external entity")
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY x SYSTEM "
                      "\"file:///etc/passwd\">]><rss version=\"2.0\"><channel><title>&x;"
                      "</title></channel></rss>")
        << "document type declaration";
    QTest::newRow("undeclared entity") << feedWith(itemWith("Volume 7", "&nbsp;")) << "feed line";
    // The blanks alone reach kMaxFeedBytes, and the markup around them takes the feed over the
    // limit. The XML is otherwise valid, so size is the only reason to refuse.
    QTest::newRow("huge") << feedWith(kItem + QByteArray(kMaxFeedBytes, ' ')) << "larger than";
    QTest::newRow("no volume") << feedWith(itemWith("<hexlore:volume>7</hexlore:volume>", ""))
                               << "no <hexlore:volume>";
    // Renaming the tag keeps the element well formed, with its attributes, but leaves the item
    // without an enclosure.
    QTest::newRow("no enclosure") << feedWith(itemWith("<enclosure", "<x"))
                                  << "no <enclosure>";
    QTest::newRow("no hash")
        << feedWith(itemWith("<hexlore:sha256>" + kHash + "</hexlore:sha256>", ""))
        << "no <hexlore:sha256>";
    // The local name alone is not enough: a volume element outside the hexlore namespace counts as
    // missing.
    QTest::newRow("volume in another namespace")
        << feedWith(itemWith("<hexlore:volume>7</hexlore:volume>", "<volume>7</volume>"))
        << "no <hexlore:volume>";
    QTest::newRow("number twice") << feedWith(kItem + "<hexlore:number>5</hexlore:number>")
                                  << "more than one <hexlore:number>";
    QTest::newRow("volume zero") << feedWith(itemWith(">7</hexlore:volume>", ">0</hexlore:volume>"))
                                 << "is not a number";
    QTest::newRow("leading zero")
        << feedWith(itemWith(">4</hexlore:number>", ">04</hexlore:number>")) << "is not a number";
    QTest::newRow("plus sign") << feedWith(itemWith(">4</hexlore:number>", ">+4</hexlore:number>"))
                               << "is not a number";
    // 4294967300 is 2^32 + 4. Cut down to 32 bits it would become 4, the right number, so the
    // range has to be checked before narrowing.
    QTest::newRow("number overflows int")
        << feedWith(itemWith(">4</hexlore:number>", ">4294967300</hexlore:number>"))
        << "is not a number";
    // A child element inside the number is reported as an XML error with a line, not as a bad
    // number.
    QTest::newRow("number with markup")
        << feedWith(itemWith(">4</hexlore:number>", "><b>4</b></hexlore:number>")) << "feed line";
    QTest::newRow("negative length") << feedWith(itemWith("\"2411520\"", "\"-1\""))
                                     << "is not a size";
    QTest::newRow("length not a number") << feedWith(itemWith("\"2411520\"", "\"2.4MB\""))
                                         << "is not a size";
    QTest::newRow("length missing") << feedWith(itemWith("length=\"2411520\"", ""))
                                    << "is not a size";
    // Twenty nines are close to 10^20, beyond the unsigned 64-bit maximum of about 1.8 * 10^19.
    QTest::newRow("length beyond 64 bits")
        << feedWith(itemWith("\"2411520\"", "\"99999999999999999999\"")) << "is not a size";
    QTest::newRow("url missing") << feedWith(itemWith("url=\"hexlore-v7n4.bch\"", ""))
                                 << "no valid url";
    QTest::newRow("url invalid") << feedWith(itemWith("hexlore-v7n4.bch", "http://[::1"))
                                 << "no valid url";
    // This row has 63 valid digits; the next has 64 characters of which the first is not hex.
    // Length and alphabet are thus tested apart.
    QTest::newRow("hash short") << feedWith(itemWith(kHash, kHash.chopped(1))) << "64 hex digits";
    QTest::newRow("hash not hex") << feedWith(itemWith(kHash, "g" + kHash.mid(1)))
                                  << "64 hex digits";
    QTest::newRow("date impossible")
        << feedWith(itemWith("2026-12-01", "2026-02-30")) << "is not a date";
    QTest::newRow("date with time")
        << feedWith(itemWith("2026-12-01", "2026-12-01T10:00:00")) << "is not a date";
    QTest::newRow("message not a number")
        << feedWith(kItem + "<hexlore:message>new</hexlore:message>") << "is not a number";
    // Issue 7/3 stands before 7/4, so the second item is newer than the first.
    QTest::newRow("older item first")
        << feedWith(itemWith(">4</hexlore:number>", ">3</hexlore:number>"),
                    "<item>" + kItem + "</item>")
        << "items must be newest first";
    // Equal issues are refused as well: the order must be strictly descending, which also rules
    // out duplicates.
    QTest::newRow("same issue twice") << feedWith(kItem, "<item>" + kItem + "</item>")
                                      << "items must be newest first";
}

void TestFeed::refused()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, expectedError);
    QString error;
    // The base address is a real one here. An empty url resolved against it would give the feed's
    // own address, so the "url missing" row shows that the gap is still noticed.
    QVERIFY(!parseFeed(xml, QUrl(QStringLiteral("https://h.example/feed.xml")), &error));
    QVERIFY2(error.contains(expectedError), qPrintable(error));
}

void TestFeed::newerIssue()
{
    // The candidate's volume and number come first, then the ones to compare with. The volume
    // decides before the number, so 8/1 is newer than 7/12, and an equal issue is not newer.
    QVERIFY(isNewerIssue(7, 4, 7, 3));
    QVERIFY(isNewerIssue(8, 1, 7, 12));
    QVERIFY(!isNewerIssue(7, 3, 7, 3));
    QVERIFY(!isNewerIssue(7, 12, 8, 1));
}

void TestFeed::stamp_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // A row marked valid must carry this same volume, number and date, because stamp() compares
    // them with fixed values.
    QTest::newRow("documented") << "hexlore volume=7 number=4 date=2026-12-01" << true;
    QTest::newRow("fields reordered") << "hexlore number=4 volume=7 date=2026-12-01" << false;
    QTest::newRow("minisign's default") << "timestamp:1765000000\tfile:feed.xml" << false;
    QTest::newRow("leading zero") << "hexlore volume=07 number=4 date=2026-12-01" << false;
    QTest::newRow("number zero") << "hexlore volume=7 number=0 date=2026-12-01" << false;
    QTest::newRow("impossible date") << "hexlore volume=7 number=4 date=2026-13-01" << false;
    QTest::newRow("trailing text") << "hexlore volume=7 number=4 date=2026-12-01 x" << false;
    QTest::newRow("empty") << "" << false;
}

void TestFeed::stamp()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    const auto stamp = parseStamp(text);
    QCOMPARE(bool(stamp), valid);
    if (valid) {
        QCOMPARE(stamp->volume, 7);
        QCOMPARE(stamp->number, 4);
        QCOMPARE(stamp->date, QDate(2026, 12, 1));
        // Formatting must give back the exact text that was read. That fits the refusal of
        // "volume=07", which would otherwise come back as "volume=7".
        QCOMPARE(formatStamp(*stamp), text);
    }
}

void TestFeed::sha256()
{
    // FIPS 180-2's examples.
    Sha256 whole;
    whole.add("abc");
    QCOMPARE(whole.hex(), kHash);
    // A fresh object with nothing added gives the digest of the empty message.
    QCOMPARE(Sha256().hex(),
             QByteArray("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    const QByteArray million(1000000, 'a');
    Sha256 pieces;
    // 4099 is not a multiple of SHA-256's 64-byte block, so the pieces cross block borders at
    // changing offsets. The last of them is shorter, 1000000 - 243 * 4099 = 3943 bytes, and
    // std::min keeps sliced() within range there.
    for (qsizetype at = 0; at < million.size(); at += 4099)
        pieces.add(QByteArrayView(million).sliced(at, std::min<qsizetype>(4099, million.size() - at)));
    QCOMPARE(pieces.hex(),
             QByteArray("cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"));
    // The raw digest is 32 bytes, against 64 hex digits. hex() was called before and is called
    // again below, so reading the digest must not disturb it.
    QCOMPARE(pieces.result().size(), 32);

    QTemporaryDir dir;
    QFile f(dir.filePath("issue.bch"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(million);
    f.close();
    QString error;
    // The file holds the same million bytes and is closed first, so that they are all written out.
    // If hashing fails, value_or() turns the missing result into an ordinary mismatch.
    QCOMPARE(Sha256::fileHex(f.fileName(), &error).value_or(QByteArray()), pieces.hex());
    QVERIFY(!Sha256::fileHex(dir.filePath("missing"), &error));
    QVERIFY(error.contains(QStringLiteral("missing")));
}

HEXLORE_TEST_GUILESS_MAIN(TestFeed)
#include "tst_Feed.moc"
