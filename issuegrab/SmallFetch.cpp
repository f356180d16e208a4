#include "SmallFetch.h"

#include "IssueText.h"
#include "Network.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>

namespace hexlore::issuegrab {

SmallFetch::SmallFetch(QNetworkAccessManager *network, const QUrl &url, qint64 cap,
                       const QString &what, QObject *parent)
    : QObject(parent)
    , m_reply(network->get(MakeRequest(url)))
    , m_cap(cap)
    , m_what(what)
{
    m_reply->setParent(this);
    CollectTlsErrors(m_reply, &m_tlsErrors);
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        const QVariant length = m_reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > m_cap)
            refuseSize();
    });
    connect(m_reply, &QNetworkReply::readyRead, this, &SmallFetch::onReadyRead);
    connect(m_reply, &QNetworkReply::finished, this, &SmallFetch::onFinished);
}

void SmallFetch::abort()
{
    m_done = true;
    StopReply(m_reply);
}

void SmallFetch::onReadyRead()
{
    if (m_done)
        return;
    m_data += m_reply->readAll();
    if (m_data.size() > m_cap)
        refuseSize();
}

void SmallFetch::refuseSize()
{
    if (m_done)
        return;
    m_done = true;
    StopReply(m_reply);
    Q_EMIT finished(Failed(kExitHttp,
                           QCoreApplication::translate("SmallFetch",
                                                       "%1 offers more than %2 for %3, which is "
                                                       "more than it can be. Nothing was "
                                                       "installed.")
                               .arg(HostOf(m_reply->request().url()), SizeText(m_cap), m_what)),
                    QByteArray());
}

void SmallFetch::onFinished()
{
    if (m_done)
        return;
    m_data += m_reply->readAll();
    if (m_data.size() > m_cap) {
        refuseSize();
        return;
    }
    m_done = true;
    const Failure failure = ReplyFailure(m_reply, m_what, m_tlsErrors);
    Q_EMIT finished(failure, failure.failed() ? QByteArray() : m_data);
}

} // namespace hexlore::issuegrab
