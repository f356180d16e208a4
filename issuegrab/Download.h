#pragma once

#include "Failure.h"

#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QStringList>
#include <QUrl>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace hexlore::issuegrab {

class DirectGet;
class StreamHasher;

// Downloads the issue file into its part file, continuing a part left by an
// earlier start with a Range request, and hashing the bytes as they arrive.
// The plain answer comes over a connection of its own (DirectGet.h);
// anything else through QNetworkAccessManager. The bytes written are handed
// to the disk as they come, so the fsync at the end has little left to do.
// Finishes with no failure only when the part holds exactly length bytes
// whose SHA-256 is sha256Hex; a part that can never become that file is
// removed, a part that can (broken connection, cancel) is kept.
class Download : public QObject
{
    Q_OBJECT

public:
    struct Item
    {
        QUrl url;
        qint64 length = 0;
        QString sha256Hex;
        QString name; // "Volume 7, Number 4", for the texts
    };

    Download(QNetworkAccessManager *network, const Item &item, const QString &partPath,
             QObject *parent = nullptr);
    ~Download() override;

    // Starts (or at once finishes, when the part is already whole).
    void start();
    // Stops; the part stays for the next start. Emits nothing.
    void cancel();

Q_SIGNALS:
    void progress(qint64 received, qint64 total, double bytesPerSecond);
    void finished(const hexlore::issuegrab::Failure &failure);

private:
    void request();
    void requestThroughNetwork();
    void onMetaData();
    void onReadyRead();
    void onFinished();
    bool receive(const QByteArray &piece);
    void bodyComplete();
    void fail(const Failure &failure, bool keepPart);
    void finishWhole();
    bool hashExistingPart();
    bool writeChunk(const QByteArray &data);
    Failure diskFailure() const;
    Failure notSigned(const QString &why) const;
    void restartFromZero();

    QNetworkAccessManager *m_network;
    Item m_item;
    QFile m_part;
    std::unique_ptr<StreamHasher> m_hash;
    DirectGet *m_direct = nullptr;
    QNetworkReply *m_reply = nullptr;
    QStringList m_tlsErrors;
    qint64 m_offset = 0;   // bytes in the part when the request was sent
    qint64 m_written = 0;  // bytes in the part now
    qint64 m_writtenBack = 0; // bytes handed to the disk so far
    QElapsedTimer m_progressShown;
    QElapsedTimer m_clock; // since the request, for the rate
    bool m_accepted = false; // the answer carries the file's bytes
    bool m_done = false;
};

} // namespace hexlore::issuegrab
