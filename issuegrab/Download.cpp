/*
 * Fetches a file into a part on disk and accepts it only after its length and SHA-256 match.
 * start() hashes what the part already holds, then asks for the rest, first through DirectGet and,
 * if that declines, through the network manager. Body bytes from either route pass through
 * writeChunk(), which keeps the file, the hash and m_written in step. bodyComplete() and
 * finishWhole() make the final checks, while fail() ends the transfer and decides whether the part
 * stays. m_done marks the end, and late signals are dropped by testing it.
 */
#include "Download.h"

#include "DirectGet.h"
#include "IssueText.h"
#include "Network.h"
#include "PartFile.h"
#include "StreamHasher.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace hexlore::issuegrab {

namespace {

// Also sizes the reply's read buffer, which is four of these, or 4 MB.
constexpr qint64 kReadChunk = 1 << 20;
// Written bytes are handed to the disk in steps of this size as they arrive,
// so that the fsync before the install finds little left to write.
constexpr qint64 kWriteBackStep = 4 << 20;
// Progress reaches the window a few times a second, not once a piece.
constexpr qint64 kProgressEveryMs = 100;

} // namespace

Download::Download(QNetworkAccessManager *network, const Item &item, const QString &partPath,
                   QObject *parent)
    : QObject(parent)
    , m_network(network)
    , m_item(item)
    , m_part(partPath)
    , m_hash(std::make_unique<StreamHasher>())
{
}

// Defined here because unique_ptr needs the full StreamHasher type to delete it, and the header
// only declares that type.
Download::~Download() = default;

void Download::start()
{
    if (!m_part.open(QIODevice::ReadWrite)) {
        fail(diskFailure(), true);
        return;
    }
    // A part longer than the file cannot be its beginning, so it is emptied and the download
    // starts at byte 0.
    if (m_part.size() > m_item.length)
        m_part.resize(0);
    if (!hashExistingPart())
        return;
    // A full-length part needs no request, but it still has to pass the hash check.
    if (m_written == m_item.length) {
        finishWhole();
        return;
    }
    request();
}

void Download::cancel()
{
    // Set before the reply is stopped, so that a finished signal raised by stopping it is ignored
    // by onFinished().
    m_done = true;
    if (m_direct)
        m_direct->abort();
    if (m_reply)
        StopReply(m_reply);
    m_part.flush();
    m_part.close();
}

bool Download::hashExistingPart()
{
    // The part's bytes count towards the hash: they are read once more here,
    // which costs far less than fetching them again.
    m_part.seek(0);
    m_hash->reset();
    m_written = 0;
    while (!m_part.atEnd()) {
        const QByteArray chunk = m_part.read(kReadChunk);
        if (chunk.isEmpty() && m_part.error() != QFileDevice::NoError) {
            fail(diskFailure(), true);
            return false;
        }
        m_hash->add(chunk);
        m_written += chunk.size();
    }
    return true;
}

// File, hash and counters go back together; if one were left behind, the new bytes would be hashed
// or counted on top of the old ones.
void Download::restartFromZero()
{
    m_part.resize(0);
    m_part.seek(0);
    m_hash->reset();
    m_written = 0;
    m_offset = 0;
}

void Download::request()
{
    // m_offset stays at the place this request began while m_written moves on; the range, the size
    // check and the rate are all worked out from it.
    m_offset = m_written;
    m_part.seek(m_offset);
    m_writtenBack = m_offset;
    m_clock.start();
    if (!DirectGet::Suits(m_item.url)) {
        requestThroughNetwork();
        return;
    }
    // The sink hands back receive()'s result, so a failed write or an oversized body also stops
    // DirectGet.
    m_direct = new DirectGet(m_item.url, m_offset, m_item.length,
                             [this](const QByteArray &piece) { return receive(piece); }, this);
    // The signal comes from inside DirectGet, so the object is deleted later rather than at once.
    // The pointer is cleared first, so cancel() and fail() no longer reach it.
    connect(m_direct, &DirectGet::declined, this, [this] {
        m_direct->deleteLater();
        m_direct = nullptr;
        if (!m_done)
            requestThroughNetwork();
    });
    connect(m_direct, &DirectGet::accepted, this, [this] { m_accepted = true; });
    connect(m_direct, &DirectGet::finished, this, &Download::bodyComplete);
    connect(m_direct, &DirectGet::brokeOff, this, [this](const QString &reason) {
        fail(BrokeOff(m_item.url, m_item.name, reason), true);
    });
    m_direct->start();
}

void Download::requestThroughNetwork()
{
    QNetworkRequest request = MakeRequest(m_item.url);
    // With 3000000 bytes in the part this sends "bytes=3000000-", meaning from that byte to the
    // end.
    if (m_offset > 0)
        request.setRawHeader("Range", "bytes=" + QByteArray::number(m_offset) + '-');
    m_tlsErrors.clear();
    m_reply = m_network->get(request);
    m_reply->setParent(this);
    // Nothing the server sends is held in memory beyond what is written out.
    m_reply->setReadBufferSize(4 * kReadChunk);
    CollectTlsErrors(m_reply, &m_tlsErrors);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &Download::onMetaData);
    connect(m_reply, &QNetworkReply::readyRead, this, &Download::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &Download::onFinished);
}

void Download::onMetaData()
{
    if (m_done)
        return;
    const QVariant statusValue = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusValue.isValid())
        return;
    const int status = statusValue.toInt();
    if (status >= 300 && status < 400)
        return; // a redirect Qt follows (or refuses) itself
    const QString host = HostOf(m_reply->url());
    if (m_offset > 0 && status == 206) {
        // Bytes from another place would be appended at m_offset and spoil the file, so the part
        // is dropped and the next start asks from zero.
        if (!RangeContinues(m_reply->rawHeader("Content-Range"), m_offset, m_item.length)) {
            fail(Failed(kExitHttp,
                        tr("%1 sent another part of %2 than the one asked for (%3). Nothing was "
                           "installed; start the download again.")
                            .arg(host, m_item.name,
                                 QString::fromLatin1(m_reply->rawHeader("Content-Range")))),
                 false);
            return;
        }
    } else if (status == 200) {
        // Asked for the rest, the server sends the whole file: start afresh.
        if (m_offset > 0)
            restartFromZero();
    } else {
        return; // an error status or an answer without the file: onFinished reports it
    }
    m_accepted = true;
    const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
    // An answer without a Content-Length passes here; writeChunk() still holds it to the limit.
    if (length.isValid() && m_offset + length.toLongLong() > m_item.length) {
        fail(Failed(kExitHttp,
                    tr("%1 offers %2 for %3, more than the %4 the signed feed names. Nothing was "
                       "installed.")
                        .arg(host, SizeText(m_offset + length.toLongLong()), m_item.name,
                             SizeText(m_item.length))),
             true);
    }
}

bool Download::writeChunk(const QByteArray &data)
{
    // Tested before writing, so the part never grows past the signed length through this method.
    if (m_written + data.size() > m_item.length) {
        fail(Failed(kExitHttp,
                    tr("%1 sent more than the %2 the signed feed names for %3. Nothing was "
                       "installed.")
                        .arg(HostOf(m_reply ? m_reply->url() : m_item.url),
                             SizeText(m_item.length), m_item.name)),
             false);
        return false;
    }
    if (m_part.write(data) != data.size()) {
        fail(diskFailure(), true);
        return false;
    }
    m_hash->add(data);
    m_written += data.size();
#ifdef SYNC_FILE_RANGE_WRITE
    // QFile's own buffer must be flushed first, since sync_file_range only sees bytes the kernel
    // already has.
    if (m_written - m_writtenBack >= kWriteBackStep && m_part.flush()) {
        // Starts the writing and does not wait for it; the fsync at the end
        // is what makes the file whole on the disk. Linux only; elsewhere
        // the fsync does it all.
        ::sync_file_range(m_part.handle(), m_writtenBack, m_written - m_writtenBack,
                          SYNC_FILE_RANGE_WRITE);
        m_writtenBack = m_written;
    }
#endif
    return true;
}

void Download::onReadyRead()
{
    if (m_done)
        return;
    if (!m_accepted)
        return; // an error page, not the file
    receive(m_reply->readAll());
}

bool Download::receive(const QByteArray &piece)
{
    if (!writeChunk(piece))
        return false;
    // The piece that completes the file is always reported, however soon it follows the last
    // report.
    if (m_progressShown.isValid() && m_progressShown.elapsed() < kProgressEveryMs &&
        m_written < m_item.length)
        return true;
    m_progressShown.start();
    const double seconds = m_clock.nsecsElapsed() / 1e9;
    // The rate counts this request's bytes only: from 6 MB to 10 MB in 2 seconds is 2 MB a second,
    // not 5. It is given as 0 for the first half second, when it would jump about.
    Q_EMIT progress(m_written, m_item.length,
                    seconds > 0.5 ? double(m_written - m_offset) / seconds : 0.0);
    return true;
}

void Download::onFinished()
{
    if (m_done)
        return;
    const Failure failure = ReplyFailure(m_reply, m_item.name, m_tlsErrors);
    if (failure.failed()) {
        // A part the server cannot continue would stop every later start.
        const int status = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        fail(failure, status != 416);
        return;
    }
    // A success status without the wanted bytes can end up here, such as a 206 when no range was
    // asked for.
    if (!m_accepted) {
        fail(Failed(kExitHttp, tr("%1 did not send %2 as asked (HTTP status %3). Nothing was "
                                  "installed; try again later.")
                                   .arg(HostOf(m_reply->url()), m_item.name,
                                        m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute)
                                            .toString())),
             true);
        return;
    }
    // Takes what is left in the reply after the last readyRead; an empty rest passes through
    // harmlessly.
    if (!writeChunk(m_reply->readAll()))
        return;
    bodyComplete();
}

void Download::bodyComplete()
{
    // A listener may call cancel() during the last progress signal. DirectGet still emits finished
    // after that piece, and this test stops it from completing a cancelled download.
    if (m_done)
        return;
    // Too many bytes were refused in writeChunk(), so this catches a body that ended early without
    // a reported error.
    if (m_written != m_item.length) {
        fail(notSigned(tr("%1 holds %2, the signed feed %3.")
                           .arg(m_item.name, SizeText(m_written), SizeText(m_item.length))),
             false);
        return;
    }
    finishWhole();
}

void Download::finishWhole()
{
    // The order matters: fsync covers only what flush has handed over, and the handle is gone
    // after close.
    if (!m_part.flush() || ::fsync(m_part.handle()) != 0) {
        fail(diskFailure(), true);
        return;
    }
    m_part.close();
    // The hash runs from byte 0, including bytes kept from an earlier start, so a damaged old part
    // is caught here and removed.
    if (m_hash->hex() != m_item.sha256Hex.toLatin1().toLower()) {
        fail(notSigned(tr("Its SHA-256 is not the one in the signed feed.")), false);
        return;
    }
    m_done = true;
    Q_EMIT finished(NoFailure());
}

// Call this before the part is closed, because closing a QFile clears its error text.
Failure Download::diskFailure() const
{
    const QString folder = QFileInfo(m_part.fileName()).absolutePath();
    return Failed(kExitDisk,
                  tr("The new issue cannot be written into %1: %2. Free some space there or "
                     "make it writable, then try again.")
                      .arg(folder, m_part.errorString()));
}

Failure Download::notSigned(const QString &why) const
{
    return Failed(kExitNotSigned, tr("%1 from %2 is not signed by Hexlore; nothing was "
                                     "installed. %3")
                                      .arg(m_item.name, HostOf(m_item.url), why));
}

void Download::fail(const Failure &failure, bool keepPart)
{
    // The first outcome stands: a failure that follows a cancel, a success or another failure is
    // not reported.
    if (m_done)
        return;
    m_done = true;
    if (m_direct)
        m_direct->abort();
    if (m_reply)
        StopReply(m_reply);
    m_part.close();
    if (!keepPart)
        QFile::remove(m_part.fileName());
    // Emitted last, when the transfer is stopped and the part is closed or removed, so a receiver
    // finds the file in its final state.
    Q_EMIT finished(failure);
}

} // namespace hexlore::issuegrab
