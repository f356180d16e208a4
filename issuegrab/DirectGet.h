#pragma once

#include <QByteArray>
#include <QObject>
#include <QTimer>
#include <QUrl>
#include <functional>
#include <vector>

class QTcpSocket;

namespace hexlore::issuegrab {

// The plain case of the download, done on one connection of its own
// without Qt's HTTP machinery, which costs more than the transfer itself on
// a fast link: a GET over HTTP/1.1 (over TLS for https, with the same trust
// as every other request), straight to the server, whose answer is exactly
// the bytes asked for. That is a 200 with the whole file when nothing is
// held yet, or a 206 whose Content-Range continues the part; in both cases
// with a Content-Length that ends exactly at the file's length, and without
// any transfer or content encoding.
//
// Everything else (a proxy in the way, a connection or TLS failure, a
// redirect, an error status, any other answer) is declined before a byte of
// the body is taken: the caller then makes the request through
// QNetworkAccessManager, which reports such cases as it always has. Once
// the body flows, a connection that breaks off or stalls is reported as such.
class DirectGet : public QObject
{
    Q_OBJECT

public:
    // The bytes of the body as they arrive; false stops the transfer (the
    // receiver has reported why).
    using Sink = std::function<bool(const QByteArray &piece)>;

    DirectGet(const QUrl &url, qint64 offset, qint64 length, Sink sink,
              QObject *parent = nullptr);
    ~DirectGet() override;

    // Whether url can be fetched this way at all (no proxy applies to it).
    static bool Suits(const QUrl &url);

    void start();
    // Stops; emits nothing more.
    void abort();

Q_SIGNALS:
    // Not the plain case: nothing of the body was taken.
    void declined();
    // The answer is accepted; its body follows through the sink.
    void accepted();
    // Every byte asked for is in.
    void finished();
    // The connection broke off (or stalled) after the body began; reason is
    // the text for the reader, as Qt words it.
    void brokeOff(const QString &reason);

private:
    void onConnected();
    void onReadyRead();
    void takeBody(bool all);
    QByteArray readPiece(qint64 size);
    void onClosed();
    void onTimeout();
    bool parseHead(qsizetype end);
    bool deliver(const QByteArray &piece);
    void decline();
    void end();

    QUrl m_url;
    qint64 m_offset;
    qint64 m_length;
    Sink m_sink;
    QTcpSocket *m_socket = nullptr;
    QTimer m_timeout;
    QByteArray m_head;
    std::vector<QByteArray> m_pieces;
    qint64 m_remaining = -1; // body bytes still to come, once accepted
    bool m_ended = false;
};

} // namespace hexlore::issuegrab
