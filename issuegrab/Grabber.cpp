/*
 * Carries one download run from the settings to the installed issue, driven by signals. start()
 * launches two small fetches, onFetched() waits for both, verifyFeed() checks the signature and
 * the offer and begins the download, and onDownloaded() checks the file and installs it. Each step
 * either leads to the next or ends the run. m_ended is shared by all of them: it is set before an
 * ending is reported and makes late replies fall silent, so a run reports at most one outcome, and
 * none after cancel().
 */
#include "Grabber.h"

#include "Download.h"
#include "GrabSettings.h"
#include "IssueText.h"
#include "Network.h"
#include "PartFile.h"
#include "SmallFetch.h"
#include "delivery/Feed.h"
#include "delivery/IssueStamp.h"
#include "delivery/Minisign.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QStorageInfo>

namespace hexlore::issuegrab {

namespace {

// Caps on what a server may send: a feed and a signature are small; an
// issue is a help file of a few megabytes, and no issue is ever this big.
constexpr qint64 kFeedCap = 4 << 20;
constexpr qint64 kSignatureCap = 64 << 10;
// 512 MiB. It is compared with the size the feed names, before any of the issue is fetched.
constexpr qint64 kIssueCap = qint64(512) << 20;

// Only the path is extended, so a query keeps its place: feed.xml?a=1 becomes
// feed.xml.minisig?a=1.
QUrl signatureUrl(const QUrl &feed)
{
    QUrl url = feed;
    url.setPath(feed.path() + QStringLiteral(".minisig"));
    return url;
}

} // namespace

Grabber::Grabber(QObject *parent) : QObject(parent) {}

Grabber::~Grabber() = default;

// Meant to be called once for each object: it creates the network and fetches anew without
// clearing earlier results. An unusable address fails here, before any network object exists.
void Grabber::start()
{
    const Source source = ReadSource();
    m_feedUrl = source.feed;
    m_publicKey = source.publicKey;
    const QString scheme = m_feedUrl.scheme();
    // Plain http only when the settings name such an address: every byte is
    // still checked against the signature.
    if (!m_feedUrl.isValid() || m_feedUrl.host().isEmpty() ||
        (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        fail(Failed(kExitHttp, tr("The feed's address \u201c%1\u201d is not a web address. Check "
                                  "[Download] Feed in %2.")
                                   .arg(m_feedUrl.toString(), QStringLiteral("Brindlecote/Hexlore.conf"))));
        return;
    }
    m_network = MakeNetwork(this);
    // The feed and its signature are fetched side by side. The feed's own
    // failure is the one the reader sees: without a feed the signature is
    // moot. A fetch whose partner failed is left to end on its own (it has
    // most likely failed alike; aborting a reply whose failure is still on
    // its way makes Qt complain).
    m_feedFetch = new SmallFetch(m_network, m_feedUrl, kFeedCap, tr("the feed"), this);
    m_signatureFetch = new SmallFetch(m_network, signatureUrl(m_feedUrl), kSignatureCap,
                                      tr("the feed's signature"), this);
    connect(m_feedFetch, &SmallFetch::finished, this, [this](const Failure &f, const QByteArray &d) {
        m_feed.emplace(f, d);
        onFetched();
    });
    connect(m_signatureFetch, &SmallFetch::finished, this,
            [this](const Failure &f, const QByteArray &d) {
                m_signature.emplace(f, d);
                onFetched();
            });
}

// Runs after either fetch ends, in whichever order. A failed feed ends the run without waiting for
// the signature; a failed signature waits until the feed has arrived, so that a feed failure can
// still take precedence.
void Grabber::onFetched()
{
    if (m_ended)
        return;
    if (m_feed && m_feed->first.failed()) {
        fail(m_feed->first);
        return;
    }
    if (!m_feed || !m_signature)
        return;
    if (m_signature->first.failed())
        fail(m_signature->first);
    else
        verifyFeed();
}

void Grabber::cancel()
{
    if (m_ended)
        return;
    // Set before the aborts, so that a finished signal they cause finds the run ended and is not
    // shown as a failure.
    m_ended = true;
    if (m_feedFetch)
        m_feedFetch->abort();
    if (m_signatureFetch)
        m_signatureFetch->abort();
    if (m_download)
        m_download->cancel();
}

// Works from the signature inwards: key, signature over the feed's bytes, the issue named in the
// signature's comment, then the feed itself. Only after these agree are the item's address, its
// size and the disk looked at, and the download begins last.
void Grabber::verifyFeed()
{
    using namespace delivery;
    const QString host = HostOf(m_feedUrl);
    // Reports the failure but cannot leave the method, so each use needs its own return.
    const auto notSigned = [&](const QString &why) {
        fail(Failed(kExitNotSigned, tr("The feed from %1 is not signed by Hexlore; nothing was "
                                       "installed. %2")
                                        .arg(host, why)));
    };
    QString error;
    const auto key = parsePublicKey(m_publicKey.toLatin1(), &error);
    if (!key) {
        notSigned(tr("The public key in the settings cannot be read (%1).").arg(error));
        return;
    }
    // The signature covers the raw bytes as received, so it is checked on them and before the feed
    // is parsed.
    const auto comment = verifySignature(*key, m_feed->second, m_signature->second, &error);
    if (!comment) {
        notSigned(error);
        return;
    }
    const auto stamp = parseStamp(*comment);
    if (!stamp) {
        notSigned(tr("Its signature names no issue."));
        return;
    }
    const auto feed = parseFeed(m_feed->second, m_feedUrl, &error);
    if (!feed) {
        notSigned(tr("It cannot be read (%1).").arg(error));
        return;
    }
    if (feed->items.isEmpty()) {
        notSigned(tr("It names no issue."));
        return;
    }
    const FeedItem &item = feed->items.front();
    // The first item counts as the newest and must be the issue the signature names. A stamp of
    // Volume 9, Number 3 over a first item of Volume 9, Number 4 is refused.
    if (stamp->volume != item.volume || stamp->number != item.number) {
        notSigned(tr("Its signature names Volume %1, Number %2, its newest item Volume %3, "
                     "Number %4.")
                      .arg(stamp->volume).arg(stamp->number).arg(item.volume).arg(item.number));
        return;
    }

    // Never a downgrade: an equal or older issue leaves the reader's alone.
    const IssueNumber offered{item.volume, item.number};
    const std::optional<IssueNumber> current = CurrentIssue();
    // With no current issue any offer counts as new. Otherwise the signal carries the reader's own
    // issue, not the offered one, which may be older.
    if (current && offered <= *current) {
        m_ended = true;
        Q_EMIT latest(current->volume, current->number);
        return;
    }

    m_issue = offered;
    m_issueName = IssueName(item.volume, item.number);
    m_messageTopic = item.messageTopic;
    const QUrl url = item.url;
    m_issueHost = HostOf(url);
    // Encryption may not be dropped on the way: an https feed must name an https issue, while an
    // http feed may name either.
    if (url.scheme() != QLatin1String("https") &&
        !(m_feedUrl.scheme() == QLatin1String("http") && url.scheme() == QLatin1String("http"))) {
        fail(Failed(kExitHttp, tr("The feed from %1 names an address without encryption for %2 "
                                  "(%3), which Hexlore does not download from. Nothing was "
                                  "installed.")
                                   .arg(host, m_issueName, url.toString())));
        return;
    }
    if (item.length <= 0 || item.length > kIssueCap) {
        fail(Failed(kExitHttp, tr("The feed from %1 gives %2 a size of %3, which no issue has. "
                                  "Nothing was installed.")
                                   .arg(host, m_issueName, SizeText(item.length))));
        return;
    }

    const QString folder = DataFolder();
    const QString target = InstalledIssuePath();
    if (!QDir().mkpath(folder)) {
        fail(Failed(kExitDisk, tr("The folder %1 for the new issue cannot be made. Make its "
                                  "parent writable, then try again.")
                                   .arg(folder)));
        return;
    }
    // The checksum goes into the part's path, so a part of the same issue is found again and
    // continued. Parts belonging to other issues are cleared away first, which also frees space
    // before it is measured.
    m_partPath = PartFilePath(target, QString::fromLatin1(item.sha256Hex));
    RemoveOtherParts(target, m_partPath);
    // Only the bytes still missing need room: with 3,000,000 of 5,000,000 already there, 2,000,000
    // are needed. A part that does not exist has size 0.
    const qint64 needed = item.length - QFileInfo(m_partPath).size();
    const QStorageInfo storage(folder);
    // When the free space cannot be determined the check is passed over, and the download is tried
    // anyway.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && storage.bytesAvailable() < needed) {
        fail(Failed(kExitDisk, tr("%1 needs %2 in %3, which has only %4 free. Free some space "
                                  "there, then try again.")
                                   .arg(m_issueName, SizeText(needed), folder,
                                        SizeText(storage.bytesAvailable()))));
        return;
    }

    // Emitted before the download starts, so that a view can set up its bar before the first
    // progress arrives.
    Q_EMIT found(item.volume, item.number, item.length);
    m_download = new Download(m_network,
                              {url, item.length, QString::fromLatin1(item.sha256Hex), m_issueName}, m_partPath, this);
    connect(m_download, &Download::progress, this, &Grabber::progress);
    connect(m_download, &Download::finished, this, &Grabber::onDownloaded);
    m_download->start();
}

// Even a complete download is opened and checked before it replaces anything. The order matters:
// the launcher is told of a new issue only once the file is in place.
void Grabber::onDownloaded(const Failure &failure)
{
    if (m_ended)
        return;
    if (failure.failed()) {
        fail(failure);
        return;
    }
    const Failure wrongFile = CheckIssueFile(m_partPath, m_issue, m_issueName, m_issueHost);
    if (wrongFile.failed()) {
        fail(wrongFile);
        return;
    }
    const Failure notInstalled = InstallIssue(m_partPath, InstalledIssuePath());
    if (notInstalled.failed()) {
        fail(notInstalled);
        return;
    }
    // The store tells the reader itself when it cannot write.
    MarkNewIssue(m_messageTopic);
    // Reached even if the settings could not be written, because the issue itself is installed by
    // then.
    m_ended = true;
    Q_EMIT installed(m_issue.volume, m_issue.number);
}

// The first ending wins; a failure arriving after it is dropped.
void Grabber::fail(const Failure &failure)
{
    if (m_ended)
        return;
    m_ended = true;
    Q_EMIT failed(failure);
}

} // namespace hexlore::issuegrab
