#pragma once

#include "Failure.h"

#include <QObject>
#include <QStringList>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace hexlore::issuegrab {

// Fetches a small file (the feed, its signature) into memory, refusing more
// than cap bytes however long the server claims or keeps sending.
class SmallFetch : public QObject
{
    Q_OBJECT

public:
    SmallFetch(QNetworkAccessManager *network, const QUrl &url, qint64 cap, const QString &what,
               QObject *parent = nullptr);
    void abort();

Q_SIGNALS:
    void finished(const hexlore::issuegrab::Failure &failure, const QByteArray &data);

private:
    void onReadyRead();
    void onFinished();
    void refuseSize();

    QNetworkReply *m_reply;
    qint64 m_cap;
    QString m_what;
    QByteArray m_data;
    QStringList m_tlsErrors;
    bool m_done = false;
};

} // namespace hexlore::issuegrab
