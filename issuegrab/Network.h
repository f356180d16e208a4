#pragma once

#include "Failure.h"

#include <QNetworkRequest>
#include <QStringList>

class QNetworkAccessManager;
class QNetworkReply;
class QObject;

namespace hexlore::issuegrab {

// No byte for this long ends a transfer: a stalled server must not keep the
// reader waiting for ever, and a slow one still gets through.
inline constexpr int kTransferTimeoutMs = 30000;

// The User-Agent every request carries.
QByteArray UserAgent();

// The one network access of the program, set up as every download needs it:
// the system's proxy settings, and the system's certificate authorities plus
// those named by SSL_CERT_FILE and SSL_CERT_DIR (as OpenSSL-based tools read
// them). Certificate checks are never switched off.
QNetworkAccessManager *MakeNetwork(QObject *parent);

// A GET of url over HTTP/1.1, following no redirect that lowers security,
// with a transfer timeout, and without content encoding (so that lengths,
// ranges and hashes are about the bytes of the file itself).
QNetworkRequest MakeRequest(const QUrl &url);

// Every TLS error a reply reported, kept for the failure's text (Qt's own
// error string only says that the handshake failed).
void CollectTlsErrors(QNetworkReply *reply, QStringList *into);

// The failure a finished reply stands for, or none. what names the thing
// fetched ("the feed", "Volume 7, Number 4") in the text; the host comes from
// the reply.
Failure ReplyFailure(QNetworkReply *reply, const QString &what, const QStringList &tlsErrors);

// A connection that broke off while fetching what; reason is the network's
// own word for it.
Failure BrokeOff(const QUrl &url, const QString &what, const QString &reason);

// Stops a reply still under way. One that has failed already is left to
// finish on its own: Qt reports a second error on it as an internal problem.
void StopReply(QNetworkReply *reply);

// "www.brindlecote.example" or "127.0.0.1:8443": the host as the reader sees
// it in the address.
QString HostOf(const QUrl &url);

} // namespace hexlore::issuegrab
