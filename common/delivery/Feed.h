#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

// The issue feed: RSS 2.0 in the appcast manner, one <item> per issue, newest
// first. What the download program needs from an item lives in elements of our
// own namespace, so any feed reader still shows the feed and nothing of ours
// collides with other extensions:
//
//   <rss version="2.0" xmlns:hexlore="https://www.brindlecote.example/hexlore/ns/feed/1">
//     <channel>
//       <title>Hexlore Newsletter</title>
//       <link>https://www.brindlecote.example/hexlore/</link>
//       <description>…</description>
//       <item>
//         <title>Volume 7, Number 4</title>
//         <pubDate>Tue, 01 Dec 2026 00:00:00 +0000</pubDate>
//         <guid isPermaLink="false">hexlore-v7n4</guid>
//         <enclosure url="hexlore-v7n4.bch" length="2411520" type="application/x-hexlore-issue"/>
//         <hexlore:volume>7</hexlore:volume>       decimal, 1 … 999999999
//         <hexlore:number>4</hexlore:number>       decimal, 1 … 999999999
//         <hexlore:date>2026-12-01</hexlore:date>  ISO 8601 date
//         <hexlore:sha256>…64 hex digits…</hexlore:sha256>
//         <hexlore:message>1200</hexlore:message>  optional: a message topic's context number
//       </item>
//     </channel>
//   </rss>
//
// The enclosure's URL may be relative to the feed (the publisher's kit writes
// the file name alone, so a site can move). Reading is strict about our
// elements and the enclosure: a missing, repeated or malformed value is an
// error naming its line, never a guess. Other elements are ignored. A document
// type declaration or an entity reference is refused outright (a feed needs
// neither, and they are how XML is made to explode), and so is a feed larger
// than kMaxFeedBytes.
namespace hexlore::delivery {

inline constexpr char kFeedNamespace[] = "https://www.brindlecote.example/hexlore/ns/feed/1";
inline constexpr char kIssueMimeType[] = "application/x-hexlore-issue";
inline constexpr qsizetype kMaxFeedBytes = 4 * 1024 * 1024;

struct FeedItem {
    int volume = 0;
    int number = 0;
    QDate date;
    QUrl url;
    qint64 length = 0;
    QString type;
    QByteArray sha256Hex; // 64 lower-case hex digits
    std::optional<int> messageTopic;
    QString title;
};

struct Feed {
    QString title;
    QUrl link;
    QList<FeedItem> items; // newest first
    QString description;
};

// True when issue (volume, number) comes after (thanVolume, thanNumber): a
// later volume, or a later number in the same volume.
bool isNewerIssue(int volume, int number, int thanVolume, int thanNumber);

// Relative enclosure (and channel link) URLs are resolved against feedUrl; an
// empty feedUrl leaves them as written. Items must be strictly newest first.
std::optional<Feed> parseFeed(QByteArrayView xml, const QUrl &feedUrl, QString *error);

// The feed as XML (UTF-8). Items without a title get "Volume V, Number N";
// without a type, kIssueMimeType.
QByteArray writeFeed(const Feed &feed);

} // namespace hexlore::delivery
