// hexlore-publish release: puts a built issue into the publisher's site, adds
// it at the top of the signed feed, and signs the feed with the issue's stamp.
// Everything is checked before anything in the site changes; see Site.h for
// how the feed and its signature change together.
#include "Release.h"

#include "AtomicFile.h"
#include "ExitCode.h"
#include "Site.h"

#include "delivery/Feed.h"
#include "delivery/IssueIdentity.h"
#include "delivery/IssueStamp.h"
#include "delivery/Minisign.h"

#include <QCommandLineParser>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>

namespace hexlore::publish {

namespace {

// The title, link and description here serve a site that has no feed yet; otherwise run() keeps
// those of the parsed feed.
const QString kFeedTitle = QStringLiteral("Hexlore Newsletter");
const QUrl kFeedLink(QStringLiteral("https://www.brindlecote.example/hexlore/"));
const QString kFeedDescription =
    QStringLiteral("New issues of the Hexlore newsletter for programmers, from Brindlecote.");

// At most nine digits match, so the largest value, 999999999, fits an int and toInt() cannot
// overflow. "0", "07" and "+3" give nullopt.
std::optional<int> issueNumber(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^[1-9][0-9]{0,8}$"));
    return decimal.match(text).hasMatch() ? std::optional<int>(text.toInt()) : std::nullopt;
}

// Negative numbers are allowed here. Ten digits can exceed an int, so ok is tested as well:
// 2147483647 passes, while 2147483648 matches the pattern but fails the conversion. The pattern
// keeps out "007" and "+5", which toInt() alone would accept, and "-0" is refused so that zero has
// one spelling.
std::optional<int> contextNumber(const QString &text)
{
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]{0,9})$"));
    bool ok = false;
    const int value = text.toInt(&ok);
    return decimal.match(text).hasMatch() && ok && text != u"-0" ? std::optional<int>(value)
                                                               : std::nullopt;
}

QString issueName(int volume, int number)
{
    return QStringLiteral("Volume %1, Number %2").arg(volume).arg(number);
}

} // namespace

QString Release::summary() const
{
    return QStringLiteral("add a built issue to the site's signed feed");
}

QString Release::synopsis() const
{
    return QStringLiteral("release --site DIR --key SECRET --volume V --number N "
                          "[--date YYYY-MM-DD] [--message TOPIC] FILE");
}

// Works in stages: arguments, secret key, issue file, lock and served feed, then the writes. The
// last stage copies the issue first, because its hash and length go into the feed, and the feed's
// bytes must be final before they are signed.
int Release::run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption siteOption(QStringLiteral("site"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption keyOption(QStringLiteral("key"), QString(), QStringLiteral("SECRET"));
    const QCommandLineOption volumeOption(QStringLiteral("volume"), QString(), QStringLiteral("V"));
    const QCommandLineOption numberOption(QStringLiteral("number"), QString(), QStringLiteral("N"));
    const QCommandLineOption dateOption(QStringLiteral("date"), QString(), QStringLiteral("DATE"));
    const QCommandLineOption messageOption(QStringLiteral("message"), QString(),
                                           QStringLiteral("TOPIC"));
    parser.addOptions(
        {siteOption, keyOption, volumeOption, numberOption, dateOption, messageOption});
    // parse() skips the first entry as the program name, so the command's name fills that place.
    // Unlike process(), it returns on an error instead of ending the program, which leaves the
    // exit status to usageError().
    if (!parser.parse(QStringList{name()} + arguments))
        return usageError(err, parser.errorText());
    for (const auto *required : {&siteOption, &keyOption, &volumeOption, &numberOption}) {
        if (!parser.isSet(*required))
            return usageError(err, QStringLiteral("--%1 is missing").arg(required->names().first()));
    }
    // value() returns the last of several values, so without this check a repeated --volume would
    // silently override the first.
    for (const auto *single :
         {&siteOption, &keyOption, &volumeOption, &numberOption, &dateOption, &messageOption}) {
        if (parser.values(*single).size() > 1)
            return usageError(err, QStringLiteral("--%1 is given twice").arg(single->names().first()));
    }
    if (parser.positionalArguments().size() != 1)
        return usageError(err, QStringLiteral("give one issue file"));
    const QString issueFile = parser.positionalArguments().first();
    const auto volume = issueNumber(parser.value(volumeOption));
    const auto number = issueNumber(parser.value(numberOption));
    if (!volume || !number)
        return usageError(err, QStringLiteral("--volume and --number are numbers from 1"));
    QDate date = QDate::currentDate();
    if (parser.isSet(dateOption)) {
        date = QDate::fromString(parser.value(dateOption), Qt::ISODate);
        // The length test holds the text to the ten characters of YYYY-MM-DD, so a date with a
        // time after it is refused whatever fromString() makes of it.
        if (!date.isValid() || parser.value(dateOption).size() != 10)
            return usageError(err, QStringLiteral("--date \"%1\" is not a date (YYYY-MM-DD)")
                                       .arg(parser.value(dateOption)));
    }
    // Stays empty without --message, and so does the item's messageTopic; 0 is a valid topic and
    // cannot stand for "none".
    std::optional<int> message;
    if (parser.isSet(messageOption)) {
        message = contextNumber(parser.value(messageOption));
        if (!message)
            return usageError(err, QStringLiteral("--message \"%1\" is not a context number")
                                       .arg(parser.value(messageOption)));
    }
    const QString thisIssue = issueName(*volume, *number);
    auto fail = [&err](int code, const QString &text) {
        err << "hexlore-publish release: " << text << "\n";
        return code;
    };

    // The key.
    const QString keyPath = parser.value(keyOption);
    if (!QFileInfo(keyPath).isFile() || !QFileInfo(keyPath).isReadable())
        return fail(CannotRead, QStringLiteral("cannot read the secret key %1").arg(keyPath));
    QString error;
    const auto secretKey = delivery::readSecretKeyFile(keyPath, &error);
    if (!secretKey)
        return fail(KeyRefused, error);
    // This is only a warning: the release goes on and the exit status does not change.
    if (QFileInfo(keyPath).permissions() &
        (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther))
        err << "hexlore-publish release: warning: others can read the secret key " << keyPath
            << " (chmod 600 it)\n";
    // Derived from the secret key, so the served feed is checked against the very key that will
    // sign the new one; a different key ends in SiteRefused below.
    const delivery::PublicKey publicKey = delivery::publicKeyOf(*secretKey);

    // The issue file must be the issue named here.
    if (!QFileInfo(issueFile).isFile() || !QFileInfo(issueFile).isReadable())
        return fail(CannotRead, QStringLiteral("cannot read the issue file %1").arg(issueFile));
    const auto identity = delivery::readIssueIdentity(issueFile, &error);
    if (!identity)
        return fail(IssueMismatch, error);
    // The numbers on the command line guard against picking the wrong file: with --volume 3
    // --number 4, a file holding Volume 3, Number 5 is refused.
    if (identity->volume != *volume || identity->number != *number)
        return fail(IssueMismatch, QStringLiteral("%1 holds %2, not %3; nothing was released")
                                       .arg(issueFile, issueName(identity->volume, identity->number),
                                            thisIssue));
    if (identity->helpNamespace != QLatin1String(delivery::kNewsletterNamespace))
        return fail(IssueMismatch, QStringLiteral("%1 is not the Hexlore newsletter (its namespace "
                                                  "is \"%2\", not \"%3\")")
                                       .arg(issueFile, identity->helpNamespace,
                                            QLatin1String(delivery::kNewsletterNamespace)));
    if (!identity->hasFirstPage)
        return fail(IssueMismatch, QStringLiteral("%1 has no first page (context number %2)")
                                       .arg(issueFile)
                                       .arg(delivery::kFirstPageContext));

    // The site, one release at a time.
    Site site(parser.value(siteOption));
    if (!QDir().mkpath(site.folder()))
        return fail(CannotWrite, QStringLiteral("cannot create the site folder %1").arg(site.folder()));
    // Held from before readCurrent() until run() returns, when the destructor releases it. Without
    // it two runs could read the same feed, each put its own issue on top, and the later publish
    // would drop the other's item. tryLock(0) does not wait, so a second run fails at once. The
    // folder must exist first, because the lock file lies in it.
    QLockFile lock(site.path(QStringLiteral(".hexlore-publish.lock")));
    if (!lock.tryLock(0)) {
        return fail(CannotWrite, lock.error() == QLockFile::LockFailedError
                                     ? QStringLiteral("another release into %1 is running")
                                           .arg(site.folder())
                                     : QStringLiteral("cannot write into the site folder %1")
                                           .arg(site.folder()));
    }

    // The feed now served must be ours, whole and signed by this key: anything
    // else means the wrong key or a damaged site, and readers would refuse
    // what we add to it.
    const auto current = site.readCurrent(&error);
    if (!current)
        return fail(SiteRefused, error);
    delivery::Feed feed{kFeedTitle, kFeedLink, {}, kFeedDescription};
    // An empty feed means a new site: there is no signature, stamp or earlier issue to compare
    // with.
    if (!current->feed.isEmpty()) {
        // Verified before parsing, so parseFeed() sees only bytes signed by this key. The comment
        // returned holds the stamp that is compared with the top item below.
        const auto comment =
            delivery::verifySignature(publicKey, current->feed, current->signature, &error);
        if (!comment)
            return fail(SiteRefused, QStringLiteral("the site's feed %1 does not verify with the "
                                                    "key %2 (%3): is this the right key?")
                                         .arg(current->feedPath, delivery::keyIdText(publicKey.keyId),
                                              error));
        const auto parsed = delivery::parseFeed(current->feed, QUrl(), &error);
        if (!parsed)
            return fail(SiteRefused, QStringLiteral("the site's feed %1 cannot be read: %2")
                                         .arg(current->feedPath, error));
        feed = *parsed;
        const auto stamp = delivery::parseStamp(*comment);
        // The stamp must agree with the top item in volume, number and date: a stamp for Number 4
        // over a feed whose first item is Number 3 is refused. A feed without items is refused
        // too, and the isEmpty() test keeps first() from being called on an empty list.
        const bool stampMatches =
            stamp && !feed.items.isEmpty() && stamp->volume == feed.items.first().volume &&
            stamp->number == feed.items.first().number && stamp->date == feed.items.first().date;
        if (!stampMatches)
            return fail(SiteRefused, QStringLiteral("the site's feed %1 and its signature's trusted "
                                                    "comment (\"%2\") name different issues")
                                         .arg(current->feedPath, *comment));
    }
    if (!feed.items.isEmpty()) {
        // The first item is taken as the newest. This check keeps that true, because an issue that
        // passes it is prepended below.
        const delivery::FeedItem &newest = feed.items.first();
        if (!delivery::isNewerIssue(*volume, *number, newest.volume, newest.number))
            return fail(NotNewer, QStringLiteral("%1 is not newer than the site's newest issue, %2; "
                                                 "nothing was released")
                                      .arg(thisIssue, issueName(newest.volume, newest.number)));
    }

    // The issue file first: nothing points at it until the feed does.
    delivery::FeedItem item;
    item.volume = *volume;
    item.number = *number;
    item.date = date;
    // The item's link and the place of the copy both come from issueFileName(); if one changes,
    // the other must follow, or the feed points at nothing.
    item.url = QUrl(Site::issueFileName(*volume, *number));
    item.type = QString::fromLatin1(delivery::kIssueMimeType);
    item.messageTopic = message;
    // Fills item.sha256Hex and item.length from the bytes copied, so prepend(), which copies the
    // item into the feed, has to come after it.
    if (!atomic::copyFile(issueFile, site.path(Site::issueFileName(*volume, *number)), 0644,
                          &item.sha256Hex, &item.length, &error))
        return fail(CannotWrite, error + QStringLiteral("; nothing was released"));
    feed.items.prepend(item);

    // Serialized once, and the same bytes are signed and published; a single differing byte would
    // break the signature.
    const QByteArray feedBytes = delivery::writeFeed(feed);
    // The next release compares this stamp with the top item, so it must carry the same volume,
    // number and date as the item.
    const QString stamp = delivery::formatStamp({*volume, *number, date});
    const QByteArray signature = delivery::signData(
        *secretKey, feedBytes, stamp,
        QStringLiteral("signature from hexlore-publish, key %1").arg(delivery::keyIdText(publicKey.keyId)),
        &error);
    // An empty signature stands for failure. The issue file is already in the site by now, but the
    // served feed does not name it.
    if (signature.isEmpty())
        return fail(KeyRefused, error);
    if (!site.publish(*volume, *number, feedBytes, signature, &error))
        return fail(CannotWrite, error + QStringLiteral("; the site still serves its earlier feed"));

    // Reached only after publish() succeeded. The length and hash printed are those in the feed,
    // and the count includes the new issue.
    out << "Released " << thisIssue << " (" << date.toString(Qt::ISODate) << ") into "
        << site.folder() << "\n"
        << "  " << Site::issueFileName(*volume, *number) << ": " << item.length << " bytes, SHA-256 "
        << item.sha256Hex << "\n"
        << "  feed.xml: " << feed.items.size() << (feed.items.size() == 1 ? " issue" : " issues")
        << ", signed \"" << stamp << "\"\n";
    return Ok;
}

} // namespace hexlore::publish
