#pragma once

#include "Failure.h"
#include "Installer.h"

#include <QByteArray>
#include <QObject>
#include <QUrl>
#include <optional>

class QNetworkAccessManager;

namespace hexlore::issuegrab {

class Download;
class SmallFetch;

// One run of the download, without any window: reads the signed feed,
// decides whether its newest issue is new to the reader, downloads, checks
// and installs it, and tells the launcher through the settings. Every check
// comes before the installed issue is touched; a failure leaves it as it was.
class Grabber : public QObject
{
    Q_OBJECT

public:
    explicit Grabber(QObject *parent = nullptr);
    ~Grabber() override;

    void start();
    // Stops at once; a part downloaded so far stays for the next start.
    void cancel();

Q_SIGNALS:
    // The feed names a newer issue, of this size, and its download begins.
    void found(int volume, int number, qint64 bytes);
    void progress(qint64 received, qint64 total, double bytesPerSecond);
    // The new issue is in place and the settings say so.
    void installed(int volume, int number);
    // Nothing newer than the reader's issue (which is volume, number).
    void latest(int volume, int number);
    void failed(const hexlore::issuegrab::Failure &failure);

private:
    void onFetched();
    void verifyFeed();
    void onDownloaded(const Failure &failure);
    void fail(const Failure &failure);

    QNetworkAccessManager *m_network = nullptr;
    QUrl m_feedUrl;
    QString m_publicKey;
    SmallFetch *m_feedFetch = nullptr;
    SmallFetch *m_signatureFetch = nullptr;
    std::optional<std::pair<Failure, QByteArray>> m_feed, m_signature;
    Download *m_download = nullptr;
    QString m_partPath;
    QString m_issueName;
    QString m_issueHost;
    IssueNumber m_issue;
    std::optional<int> m_messageTopic;
    bool m_ended = false;
};

} // namespace hexlore::issuegrab
