#include "Network.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslError>

namespace hexlore::issuegrab {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("Network", text);
}

// Folders of the system's own certificate authorities. Qt looks certificates
// up in them when a handshake needs one; loading one of them whole (some
// desktops set SSL_CERT_DIR=/etc/ssl/certs) only costs the reader most of a
// second, and trusts nothing more.
bool isSystemFolder(const QString &path)
{
    static const QStringList system{
        QStringLiteral("/etc/ssl/certs"),     QStringLiteral("/usr/lib/ssl/certs"),
        QStringLiteral("/usr/share/ssl"),     QStringLiteral("/usr/local/ssl"),
        QStringLiteral("/var/ssl/certs"),     QStringLiteral("/usr/local/ssl/certs"),
        QStringLiteral("/etc/openssl/certs"), QStringLiteral("/opt/openssl/certs"),
        QStringLiteral("/etc/ssl"),           QStringLiteral("/etc/pki/tls/certs")};
    const QString canonical = QFileInfo(path).canonicalFilePath();
    for (const QString &folder : system) {
        if (canonical == QFileInfo(folder).canonicalFilePath())
            return true;
    }
    return false;
}

// Adds the certificates of the standard OpenSSL variables to the default
// TLS configuration. Qt reads only the system folder, so a certificate
// authority a user or a test trusts this way would otherwise be ignored.
// Adding keeps the system's own authorities trusted.
void addCaCertificatesFromEnvironment()
{
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    bool added = false;
    const QString file = qEnvironmentVariable("SSL_CERT_FILE");
    if (!file.isEmpty() && !isSystemFolder(QFileInfo(file).absolutePath()))
        added |= config.addCaCertificates(file, QSsl::Pem, QSslCertificate::PatternSyntax::FixedString);
    const QStringList folders =
        qEnvironmentVariable("SSL_CERT_DIR").split(QDir::listSeparator(), Qt::SkipEmptyParts);
    for (const QString &folder : folders) {
        if (isSystemFolder(folder))
            continue;
        const QString pattern = QDir(folder).absolutePath() + QStringLiteral("/*");
        added |= config.addCaCertificates(pattern, QSsl::Pem, QSslCertificate::PatternSyntax::Wildcard);
    }
    if (added)
        QSslConfiguration::setDefaultConfiguration(config);
}

QString httpStatusText(QNetworkReply *reply)
{
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QString reason =
        reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString().trimmed();
    return reason.isEmpty() ? QString::number(status) : QString::number(status) + QLatin1Char(' ') + reason;
}

} // namespace

QNetworkAccessManager *MakeNetwork(QObject *parent)
{
    QNetworkProxyFactory::setUseSystemConfiguration(true);
    addCaCertificatesFromEnvironment();
    return new QNetworkAccessManager(parent);
}

QByteArray UserAgent()
{
    return "Hexlore-issuegrab/" + QCoreApplication::applicationVersion().toLatin1();
}

QNetworkRequest MakeRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    request.setMaximumRedirectsAllowed(5);
    request.setTransferTimeout(kTransferTimeoutMs);
    // An encoded body would make Content-Length, Range and the hash speak of
    // other bytes than the file's; Qt decodes only what it asked for itself.
    request.setRawHeader("Accept-Encoding", "identity");
    request.setRawHeader("User-Agent", UserAgent());
    return request;
}

void CollectTlsErrors(QNetworkReply *reply, QStringList *into)
{
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [into](const QList<QSslError> &errors) {
        for (const QSslError &error : errors)
            into->append(error.errorString());
    });
}

void StopReply(QNetworkReply *reply)
{
    if (reply && reply->isRunning() && reply->error() == QNetworkReply::NoError)
        reply->abort();
}

QString HostOf(const QUrl &url)
{
    return url.port() < 0 ? url.host() : url.host() + QLatin1Char(':') + QString::number(url.port());
}

Failure ReplyFailure(QNetworkReply *reply, const QString &what, const QStringList &tlsErrors)
{
    const QString host = HostOf(reply->request().url());
    switch (reply->error()) {
    case QNetworkReply::NoError:
        return NoFailure();
    case QNetworkReply::HostNotFoundError:
        return Failed(kExitNetwork,
                      tr("The host %1 was not found. Check your connection to the Internet, "
                         "then try again.").arg(host));
    case QNetworkReply::ConnectionRefusedError:
        return Failed(kExitNetwork,
                      tr("%1 refused the connection. Try again later.").arg(host));
    case QNetworkReply::SslHandshakeFailedError:
    case QNetworkReply::UnknownNetworkError:
        if (reply->error() == QNetworkReply::SslHandshakeFailedError || !tlsErrors.isEmpty()) {
            const QString reason =
                tlsErrors.isEmpty() ? reply->errorString() : tlsErrors.join(QStringLiteral("; "));
            return Failed(kExitTls,
                          tr("The secure connection to %1 failed: %2. Nothing was installed; "
                             "try again later, or tell the publisher.").arg(host, reason));
        }
        break;
    case QNetworkReply::InsecureRedirectError:
        return Failed(kExitHttp,
                      tr("%1 sent the download of %2 to an address without encryption, which "
                         "Hexlore does not follow. Nothing was installed.").arg(host, what));
    case QNetworkReply::TooManyRedirectsError:
        return Failed(kExitHttp,
                      tr("%1 redirected the download of %2 too often. Nothing was installed; "
                         "try again later.").arg(host, what));
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
    case QNetworkReply::ProxyAuthenticationRequiredError:
        return Failed(kExitNetwork,
                      tr("The proxy server could not reach %1: %2. Check the proxy settings, "
                         "then try again.").arg(host, reply->errorString()));
    default:
        break;
    }
    if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid() &&
        reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() >= 400) {
        return Failed(kExitHttp,
                      tr("%1 answered \u201c%2\u201d to the request for %3. Nothing was installed; "
                         "try again later.").arg(host, httpStatusText(reply), what));
    }
    return BrokeOff(reply->request().url(), what, reply->errorString());
}

Failure BrokeOff(const QUrl &url, const QString &what, const QString &reason)
{
    return Failed(kExitNetwork,
                  tr("The connection to %1 broke off while fetching %2 (%3). Start the download "
                     "again to go on where it stopped.").arg(HostOf(url), what, reason));
}

} // namespace hexlore::issuegrab
