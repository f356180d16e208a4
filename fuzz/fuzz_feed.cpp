// The feed reader on arbitrary XML. Checked: nothing crashes, hangs or grows
// without bound (entities are refused); an accepted feed keeps the promises
// the download program relies on (numbers from 1, newest first, lengths not
// negative, 64 lower-case hex digits, valid URLs); and writing it out and
// reading it back gives the same feed.
#include "FuzzCheck.h"
#include "delivery/Feed.h"

#include <QRegularExpression>

#include <cstddef>
#include <cstdint>

using namespace hexlore::delivery;

namespace {

QString describe(const FeedItem &item)
{
    return QStringLiteral("v%1 n%2 %3 %4 %5")
        .arg(item.volume)
        .arg(item.number)
        .arg(item.url.toString(), QString::number(item.length), QString::fromLatin1(item.sha256Hex));
}

bool sameItem(const FeedItem &a, const FeedItem &b)
{
    return a.volume == b.volume && a.number == b.number && a.date == b.date && a.url == b.url &&
           a.length == b.length && a.sha256Hex == b.sha256Hex && a.messageTopic == b.messageTopic;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const QRegularExpression hex64(QStringLiteral("^[0-9a-f]{64}$"));
    static const QUrl feedUrl(QStringLiteral("https://www.brindlecote.example/hexlore/feed.xml"));
    const QByteArrayView input(reinterpret_cast<const char *>(data), qsizetype(size));

    QString error;
    const auto feed = parseFeed(input, feedUrl, &error);
    if (!feed) {
        FUZZ_CHECK(!error.isEmpty(), QStringLiteral("refused without a reason"));
        return 0;
    }
    for (qsizetype n = 0; n < feed->items.size(); ++n) {
        const FeedItem &item = feed->items.at(n);
        FUZZ_CHECK(item.volume >= 1 && item.number >= 1, describe(item));
        FUZZ_CHECK(item.length >= 0, describe(item));
        FUZZ_CHECK(hex64.match(QString::fromLatin1(item.sha256Hex)).hasMatch(), describe(item));
        FUZZ_CHECK(item.url.isValid() && !item.url.isRelative(), describe(item));
        FUZZ_CHECK(item.date.isValid(), describe(item));
        if (n > 0) {
            const FeedItem &newer = feed->items.at(n - 1);
            FUZZ_CHECK(isNewerIssue(newer.volume, newer.number, item.volume, item.number),
                       describe(item));
        }
    }

    const auto again = parseFeed(writeFeed(*feed), QUrl(), &error);
    FUZZ_CHECK(again.has_value(), error);
    FUZZ_CHECK(again->items.size() == feed->items.size(), QStringLiteral("item count"));
    for (qsizetype n = 0; n < feed->items.size(); ++n)
        FUZZ_CHECK(sameItem(again->items.at(n), feed->items.at(n)), describe(feed->items.at(n)));
    return 0;
}
