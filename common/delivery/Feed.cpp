/*
 * Turns a newsletter's RSS 2.0 feed into Feed and FeedItem values and writes such values back as
 * XML. Reading goes through parseFeed, which limits the size, scans all the bytes once for
 * document types and entities, and only then lets a FeedReader walk the same bytes from rss to
 * channel to item. The reader's methods share one forward-only XML stream and one error text, so
 * each must consume exactly its own element. A failure anywhere yields no feed at all, never a
 * partial one. writeFeed does not validate, so its caller must supply complete items, newest
 * first, for the result to be readable again.
 */
#include "Feed.h"

#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace hexlore::delivery {

namespace {

// Fits an int, so the narrowing from qint64 after decimal() cannot lose digits.
constexpr int kMaxIssueNumber = 999999999;

// Serves one parse: read() uses up the stream, so a second call would find nothing to read.
class FeedReader
{
public:
    FeedReader(const QByteArray &xml, const QUrl &feedUrl) : m_xml(xml), m_feedUrl(feedUrl) {}

    std::optional<Feed> read(QString *error);

private:
    // readChannel and readItem are entered on their own start tag and, on success, leave the
    // stream on the matching end tag. Stopping earlier would make the caller take the leftover
    // children for its own.
    bool readChannel(Feed &feed);
    bool readItem(FeedItem &item);
    bool fail(const QString &message);
    std::optional<qint64> decimal(const QString &what, qint64 min, qint64 max, bool allowMinus);
    QUrl resolve(const QUrl &url) const
    {
        // Without a feed address a relative URL stays relative. With one, "v12n3.bin" in a feed at
        // "news/feed.xml" becomes "news/v12n3.bin".
        return m_feedUrl.isEmpty() ? url : m_feedUrl.resolved(url);
    }

    QXmlStreamReader m_xml;
    QUrl m_feedUrl;
    QString m_error;
};

bool FeedReader::fail(const QString &message)
{
    // The first failure is kept, as later ones usually follow from it. The constant false lets
    // callers write "return fail(...)".
    if (m_error.isEmpty())
        m_error = QStringLiteral("feed line %1: %2").arg(m_xml.lineNumber()).arg(message);
    return false;
}

// Canonical decimal only: "+7", "07", "7.0" or "0x7" in a signed feed is a
// mistake worth hearing about, not something to interpret.
std::optional<qint64> FeedReader::decimal(const QString &what, qint64 min, qint64 max,
                                          bool allowMinus)
{
    // Eighteen digits at most stay below the qint64 limit of about 9.2e18. The pattern is needed
    // beside toLongLong(), which would accept "+7" and "07".
    static const QRegularExpression plain(QStringLiteral("^(0|[1-9][0-9]{0,17})$"));
    static const QRegularExpression signedDecimal(QStringLiteral("^-?(0|[1-9][0-9]{0,17})$"));
    const QString text = m_xml.readElementText().trimmed();
    // No message is set here; read() later reports the parser's own error, which would be hidden
    // if fail() were called now.
    if (m_xml.hasError())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // The signed pattern lets "-0" through, hence the separate test. "1000000000" matches the
    // pattern too, but exceeds the maximum for a volume and is refused by the range.
    if (!(allowMinus ? signedDecimal : plain).match(text).hasMatch() || !ok || value < min ||
        value > max || text == u"-0") {
        fail(QStringLiteral("%1 \"%2\" is not a number from %3 to %4").arg(what, text).arg(min).arg(max));
        return std::nullopt;
    }
    return value;
}

std::optional<Feed> FeedReader::read(QString *error)
{
    Feed feed;
    bool ok = false;
    if (!m_xml.readNextStartElement() || m_xml.name() != u"rss" ||
        !m_xml.namespaceUri().isEmpty()) {
        fail(QStringLiteral("not an RSS feed"));
    } else if (m_xml.attributes().value(QLatin1StringView("version")) != u"2.0") {
        fail(QStringLiteral("not an RSS 2.0 feed"));
    } else {
        bool sawChannel = false;
        ok = true;
        // readNextStartElement() returns false both at the closing rss tag and on an XML error, so
        // the error state has to be looked at after the loop.
        while (ok && m_xml.readNextStartElement()) {
            if (m_xml.name() == u"channel" && m_xml.namespaceUri().isEmpty()) {
                ok = sawChannel ? fail(QStringLiteral("more than one channel")) : readChannel(feed);
                sawChannel = true;
            } else {
                m_xml.skipCurrentElement();
            }
        }
        if (ok && !m_xml.hasError() && !sawChannel)
            ok = fail(QStringLiteral("no channel"));
    }
    // Covers the helpers that returned false on malformed XML without a message of their own.
    if (m_xml.hasError() && m_error.isEmpty())
        fail(m_xml.errorString());
    if (!ok || !m_error.isEmpty()) {
        if (error)
            *error = m_error;
        return std::nullopt;
    }
    return feed;
}

bool FeedReader::readChannel(Feed &feed)
{
    while (m_xml.readNextStartElement()) {
        // Skipping foreign namespaces keeps an element such as another vocabulary's "link" from
        // overwriting the channel's own.
        if (!m_xml.namespaceUri().isEmpty()) {
            m_xml.skipCurrentElement();
        } else if (m_xml.name() == u"title") {
            // readElementText() raises an XML error on a child element, so markup inside a title
            // fails the whole feed.
            feed.title = m_xml.readElementText().trimmed();
        } else if (m_xml.name() == u"link") {
            feed.link = resolve(QUrl(m_xml.readElementText().trimmed(), QUrl::StrictMode));
        } else if (m_xml.name() == u"description") {
            feed.description = m_xml.readElementText().trimmed();
        } else if (m_xml.name() == u"item") {
            FeedItem item;
            if (!readItem(item))
                return false;
            if (!feed.items.isEmpty()) {
                const FeedItem &newer = feed.items.constLast();
                // Comparing neighbours is enough to keep the whole list strictly descending. Equal
                // issues fail as well, so a duplicate is refused: 12/3 may be followed by 12/2 or
                // 11/9, but not by 12/3 or 12/4.
                if (!isNewerIssue(newer.volume, newer.number, item.volume, item.number))
                    return fail(QStringLiteral("Volume %1, Number %2 follows Volume %3, Number %4: "
                                               "items must be newest first")
                                    .arg(item.volume)
                                    .arg(item.number)
                                    .arg(newer.volume)
                                    .arg(newer.number));
            }
            feed.items.append(item);
        } else {
            m_xml.skipCurrentElement();
        }
    }
    return !m_xml.hasError();
}

bool FeedReader::readItem(FeedItem &item)
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-fA-F]{64}$"));
    const QString ns = QString::fromLatin1(kFeedNamespace);
    QSet<QString> seen;
    while (m_xml.readNextStartElement()) {
        const QString name = m_xml.name().toString();
        const bool ours = m_xml.namespaceUri() == ns;
        if (!ours && !m_xml.namespaceUri().isEmpty()) {
            m_xml.skipCurrentElement();
            continue;
        }
        // The key depends on the namespace URI, not on the prefix the document chose. A plain
        // "volume" without the namespace stays "volume", is unknown and gets skipped.
        const QString key = (ours ? QStringLiteral("hexlore:") : QString()) + name;
        static const QSet<QString> known{
            QStringLiteral("title"),          QStringLiteral("enclosure"),
            QStringLiteral("hexlore:volume"), QStringLiteral("hexlore:number"),
            QStringLiteral("hexlore:date"),   QStringLiteral("hexlore:sha256"),
            QStringLiteral("hexlore:message")};
        // Unknown elements are passed over before the duplicate check, so they may repeat. The
        // pubDate and guid that writeFeed adds for other readers end here.
        if (!known.contains(key)) {
            m_xml.skipCurrentElement();
            continue;
        }
        if (seen.contains(key))
            return fail(QStringLiteral("an item has more than one <%1>").arg(key));
        seen.insert(key);
        if (key == u"title") {
            item.title = m_xml.readElementText().trimmed();
        } else if (key == u"enclosure") {
            const auto attrs = m_xml.attributes();
            const QUrl url(attrs.value(QLatin1StringView("url")).toString().trimmed(), QUrl::StrictMode);
            // Tested before resolving, because an empty reference would resolve to the feed's own
            // address and look valid.
            if (url.isEmpty() || !url.isValid())
                return fail(QStringLiteral("the enclosure has no valid url"));
            item.url = resolve(url);
            if (!item.url.isValid())
                return fail(QStringLiteral("the enclosure's url cannot be resolved"));
            static const QRegularExpression length(QStringLiteral("^(0|[1-9][0-9]{0,17})$"));
            const QString lengthText = attrs.value(QLatin1StringView("length")).toString().trimmed();
            bool ok = false;
            item.length = lengthText.toLongLong(&ok);
            if (!length.match(lengthText).hasMatch() || !ok)
                return fail(QStringLiteral("the enclosure's length \"%1\" is not a size in bytes")
                                .arg(lengthText));
            item.type = attrs.value(QLatin1StringView("type")).toString().trimmed();
            // The attributes were taken while the stream stood on the start tag; this moves to the
            // end tag so the loop goes on with the next sibling.
            m_xml.skipCurrentElement();
        } else if (key == u"hexlore:volume" || key == u"hexlore:number") {
            const auto value = decimal(name, 1, kMaxIssueNumber, false);
            if (!value)
                return false;
            (key == u"hexlore:volume" ? item.volume : item.number) = int(*value);
        } else if (key == u"hexlore:date") {
            const QString text = m_xml.readElementText().trimmed();
            item.date = QDate::fromString(text, Qt::ISODate);
            // Qt's ISO parsing also accepts a date followed by a time, so the length of ten
            // characters is what limits the text to the date alone.
            if (!item.date.isValid() || text.size() != 10)
                return fail(QStringLiteral("date \"%1\" is not a date (YYYY-MM-DD)").arg(text));
        } else if (key == u"hexlore:sha256") {
            const QString text = m_xml.readElementText().trimmed();
            if (!hex64.match(text).hasMatch())
                return fail(QStringLiteral("sha256 \"%1\" is not 64 hex digits").arg(text));
            // Either case is accepted but lower case is stored, giving one spelling per hash.
            item.sha256Hex = text.toLatin1().toLower();
        } else if (key == u"hexlore:message") {
            const auto value = decimal(name, INT_MIN, INT_MAX, true);
            if (!value)
                return false;
            item.messageTopic = int(*value);
        }
        if (m_xml.hasError())
            return false;
    }
    if (m_xml.hasError())
        return false;
    // The title and the message topic may be absent; writeFeed then supplies a default title and
    // omits the message.
    for (const char *required :
         {"enclosure", "hexlore:volume", "hexlore:number", "hexlore:date", "hexlore:sha256"}) {
        if (!seen.contains(QLatin1String(required)))
            return fail(QStringLiteral("an item has no <%1>").arg(QLatin1String(required)));
    }
    return true;
}

// A feed needs no document type, and entities are what turn a small document
// into a huge one: refuse both before anything is read.
bool hasDtdOrEntities(const QByteArray &xml, QString *error)
{
    // Predefined entities such as &amp; and character references arrive as ordinary text, so they
    // do not count here. Malformed XML also ends the loop, so a false result does not mean the
    // document is well-formed.
    QXmlStreamReader scan(xml);
    while (!scan.atEnd()) {
        const auto token = scan.readNext();
        if (token == QXmlStreamReader::DTD || token == QXmlStreamReader::EntityReference) {
            if (error)
                *error = QStringLiteral("feed line %1: a document type declaration or entity "
                                        "reference, which a feed never has")
                             .arg(scan.lineNumber());
            return true;
        }
    }
    return false;
}

QString defaultTitle(const FeedItem &item)
{
    return QStringLiteral("Volume %1, Number %2").arg(item.volume).arg(item.number);
}

} // namespace

bool isNewerIssue(int volume, int number, int thanVolume, int thanNumber)
{
    // The volume decides first: 13/1 is newer than 12/9. An issue is not newer than itself, which
    // readChannel relies on to refuse duplicates.
    return volume > thanVolume || (volume == thanVolume && number > thanNumber);
}

std::optional<Feed> parseFeed(QByteArrayView xml, const QUrl &feedUrl, QString *error)
{
    // Checked before the bytes are copied or parsed; a feed of exactly the limit is still
    // accepted.
    if (xml.size() > kMaxFeedBytes) {
        if (error)
            *error = QStringLiteral("the feed is larger than %1 bytes").arg(kMaxFeedBytes);
        return std::nullopt;
    }
    const QByteArray bytes = xml.toByteArray();
    if (hasDtdOrEntities(bytes, error))
        return std::nullopt;
    return FeedReader(bytes, feedUrl).read(error);
}

QByteArray writeFeed(const Feed &feed)
{
    const QString ns = QString::fromLatin1(kFeedNamespace);
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(2);
    w.writeStartDocument();
    // Declared ahead of the first element so that it lands on rss, and the items' own elements can
    // all use this one prefix.
    w.writeNamespace(ns, QStringLiteral("hexlore"));
    w.writeStartElement(QStringLiteral("rss"));
    w.writeAttribute(QStringLiteral("version"), QStringLiteral("2.0"));
    w.writeStartElement(QStringLiteral("channel"));
    w.writeTextElement(QStringLiteral("title"), feed.title);
    w.writeTextElement(QStringLiteral("link"), feed.link.toString(QUrl::FullyEncoded));
    w.writeTextElement(QStringLiteral("description"), feed.description);
    for (const FeedItem &item : feed.items) {
        w.writeStartElement(QStringLiteral("item"));
        w.writeTextElement(QStringLiteral("title"),
                           item.title.isEmpty() ? defaultTitle(item) : item.title);
        // RFC 822 date for ordinary feed readers; ours reads hexlore:date.
        w.writeTextElement(QStringLiteral("pubDate"),
                           QLocale::c().toString(item.date, u"ddd, dd MMM yyyy") +
                               QStringLiteral(" 00:00:00 +0000"));
        w.writeStartElement(QStringLiteral("guid"));
        w.writeAttribute(QStringLiteral("isPermaLink"), QStringLiteral("false"));
        // Built from volume and number alone, so Volume 12, Number 3 gives "hexlore-v12n3" and
        // keeps that identity when its URL or hash changes.
        w.writeCharacters(QStringLiteral("hexlore-v%1n%2").arg(item.volume).arg(item.number));
        w.writeEndElement();
        // Attributes may still follow an empty element, which closes itself on the next write. An
        // added writeEndElement() would close the item instead.
        w.writeEmptyElement(QStringLiteral("enclosure"));
        w.writeAttribute(QStringLiteral("url"), item.url.toString(QUrl::FullyEncoded));
        w.writeAttribute(QStringLiteral("length"), QString::number(item.length));
        w.writeAttribute(QStringLiteral("type"), item.type.isEmpty()
                                                     ? QString::fromLatin1(kIssueMimeType)
                                                     : item.type);
        w.writeTextElement(ns, QStringLiteral("volume"), QString::number(item.volume));
        w.writeTextElement(ns, QStringLiteral("number"), QString::number(item.number));
        w.writeTextElement(ns, QStringLiteral("date"), item.date.toString(Qt::ISODate));
        w.writeTextElement(ns, QStringLiteral("sha256"), QString::fromLatin1(item.sha256Hex));
        // Tests for presence, not value, so a topic of 0 is written.
        if (item.messageTopic)
            w.writeTextElement(ns, QStringLiteral("message"), QString::number(*item.messageTopic));
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

} // namespace hexlore::delivery
