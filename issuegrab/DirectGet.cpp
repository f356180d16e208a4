#include "DirectGet.h"

#include "Network.h"
#include "PartFile.h"

#include <QCoreApplication>
#include <QNetworkProxy>
#include <QSslSocket>
#include <atomic>

namespace hexlore::issuegrab {

namespace {

// An answer's head longer than this is no plain file answer.
constexpr qsizetype kHeadCap = 64 << 10;
// What the socket holds before the body is written out.
constexpr qint64 kSocketBuffer = 4 << 20;
// The body is taken in pieces of at least this much (TLS brings 16 KB at a
// time): each piece costs a write and a hand-over to the hash.
constexpr qint64 kPiece = 512 << 10;
// Pieces kept for reuse: more than the hash ever lags behind by.
constexpr std::size_t kPiecesKept = 16;

} // namespace

DirectGet::DirectGet(const QUrl &url, qint64 offset, qint64 length, Sink sink, QObject *parent)
    : QObject(parent), m_url(url), m_offset(offset), m_length(length), m_sink(std::move(sink))
{
    m_timeout.setSingleShot(true);
    m_timeout.setInterval(kTransferTimeoutMs);
    connect(&m_timeout, &QTimer::timeout, this, &DirectGet::onTimeout);
}

DirectGet::~DirectGet()
{
    abort();
}

bool DirectGet::Suits(const QUrl &url)
{
    const QString scheme = url.scheme();
    if (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        return false;
    if (scheme == QLatin1String("https") && !QSslSocket::supportsSsl())
        return false;
    // A proxy's own rules (and its CONNECT) are left to Qt's HTTP.
    const QList<QNetworkProxy> proxies = QNetworkProxyFactory::proxyForQuery(QNetworkProxyQuery(url));
    return proxies.isEmpty() || proxies.front().type() == QNetworkProxy::NoProxy;
}

void DirectGet::start()
{
    const bool tls = m_url.scheme() == QLatin1String("https");
    const quint16 port = quint16(m_url.port(tls ? 443 : 80));
    if (tls) {
        auto *socket = new QSslSocket(this);
        m_socket = socket;
        // Any TLS error ends the handshake; Qt's HTTP then meets it again and
        // reports it with its text.
        connect(socket, &QSslSocket::encrypted, this, &DirectGet::onConnected);
    } else {
        m_socket = new QTcpSocket(this);
        connect(m_socket, &QTcpSocket::connected, this, &DirectGet::onConnected);
    }
    m_socket->setProxy(QNetworkProxy::NoProxy);
    m_socket->setReadBufferSize(kSocketBuffer);
    connect(m_socket, &QTcpSocket::readyRead, this, &DirectGet::onReadyRead);
    connect(m_socket, &QTcpSocket::disconnected, this, &DirectGet::onClosed);
    connect(m_socket, &QTcpSocket::errorOccurred, this, &DirectGet::onClosed);
    m_timeout.start();
    if (tls)
        static_cast<QSslSocket *>(m_socket)->connectToHostEncrypted(m_url.host(), port);
    else
        m_socket->connectToHost(m_url.host(), port);
}

void DirectGet::abort()
{
    end();
}

void DirectGet::onConnected()
{
    if (m_ended)
        return;
    QByteArray target = m_url.path(QUrl::FullyEncoded).toLatin1();
    if (target.isEmpty())
        target = "/";
    if (m_url.hasQuery())
        target += '?' + m_url.query(QUrl::FullyEncoded).toLatin1();
    QByteArray request = "GET " + target + " HTTP/1.1\r\nHost: " +
                         m_url.adjusted(QUrl::RemoveUserInfo).authority(QUrl::FullyEncoded).toLatin1() +
                         "\r\nUser-Agent: " + UserAgent() +
                         "\r\nAccept-Encoding: identity\r\nConnection: close\r\n";
    if (m_offset > 0)
        request += "Range: bytes=" + QByteArray::number(m_offset) + "-\r\n";
    request += "\r\n";
    m_socket->write(request);
    m_timeout.start();
}

void DirectGet::onReadyRead()
{
    if (m_ended)
        return;
    m_timeout.start();
    if (m_remaining < 0) {
        m_head += m_socket->read(kHeadCap + 4 - m_head.size());
        const qsizetype end = m_head.indexOf("\r\n\r\n");
        if (end < 0) {
            if (m_head.size() > kHeadCap)
                decline();
            return;
        }
        if (!parseHead(end)) {
            decline();
            return;
        }
        const QByteArray body = m_head.mid(end + 4);
        m_head.clear();
        Q_EMIT accepted();
        if (m_ended || !deliver(body))
            return;
    }
    takeBody(false);
}

void DirectGet::takeBody(bool all)
{
    while (!m_ended && m_remaining > 0) {
        const qint64 available = m_socket->bytesAvailable();
        if (available <= 0 || (!all && available < qMin(kPiece, m_remaining)))
            return;
        if (!deliver(readPiece(qMin(m_remaining, available))))
            return;
    }
}

QByteArray DirectGet::readPiece(qint64 size)
{
    // A piece goes on to the hash's thread and comes back free once hashed.
    // Reusing the few pieces in flight spares the allocator and the kernel
    // a fresh half megabyte of memory each time.
    QByteArray *piece = nullptr;
    for (QByteArray &candidate : m_pieces) {
        if (candidate.isDetached() && candidate.capacity() >= size) {
            piece = &candidate;
            break;
        }
    }
    if (!piece) {
        if (m_pieces.size() >= kPiecesKept)
            return m_socket->read(size);
        m_pieces.emplace_back(qMax(size, kPiece), Qt::Uninitialized);
        piece = &m_pieces.back();
    }
    // What the hash's thread did with it comes before what is written now.
    std::atomic_thread_fence(std::memory_order_acquire);
    piece->resize(size);
    piece->resize(qMax<qint64>(0, m_socket->read(piece->data(), size)));
    return *piece;
}

bool DirectGet::parseHead(qsizetype end)
{
    const QList<QByteArray> lines = m_head.left(end).split('\n');
    // "HTTP/1.1 206 Partial Content"
    const QList<QByteArray> statusLine = lines.front().trimmed().split(' ');
    if (statusLine.size() < 2 || !statusLine[0].startsWith("HTTP/1."))
        return false;
    bool ok = false;
    const int status = statusLine[1].toInt(&ok);
    if (!ok)
        return false;
    qint64 contentLength = -1;
    QByteArray contentRange;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray &line = lines[i];
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            return false;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            const qint64 length = value.toLongLong(&ok);
            if (!ok || length < 0 || (contentLength >= 0 && contentLength != length))
                return false;
            contentLength = length;
        } else if (name == "content-range") {
            contentRange = value;
        } else if (name == "transfer-encoding" ||
                   (name == "content-encoding" && value.toLower() != "identity")) {
            return false;
        }
    }
    const bool whole = m_offset == 0 && status == 200;
    const bool rest = m_offset > 0 && status == 206 && RangeContinues(contentRange, m_offset, m_length);
    if (!(whole || rest) || contentLength < 0 || m_offset + contentLength != m_length)
        return false;
    m_remaining = contentLength;
    return true;
}

bool DirectGet::deliver(const QByteArray &piece)
{
    if (piece.isEmpty())
        return true;
    m_remaining -= piece.size();
    if (!m_sink(piece)) {
        abort();
        return false;
    }
    if (m_remaining == 0) {
        end();
        Q_EMIT finished();
        return false;
    }
    return true;
}

void DirectGet::onClosed()
{
    if (m_ended)
        return;
    if (m_remaining < 0) {
        decline();
        return;
    }
    // Bytes the socket still holds come first.
    takeBody(true);
    if (m_ended)
        return;
    end();
    Q_EMIT brokeOff(QCoreApplication::translate("QHttp", "Connection closed"));
}

void DirectGet::onTimeout()
{
    if (m_ended)
        return;
    end();
    // Qt's HTTP words its transfer timeout so.
    Q_EMIT brokeOff(QCoreApplication::translate("QNetworkReply", "Operation canceled"));
}

void DirectGet::decline()
{
    end();
    Q_EMIT declined();
}

void DirectGet::end()
{
    m_ended = true;
    m_timeout.stop();
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
    }
}

} // namespace hexlore::issuegrab
