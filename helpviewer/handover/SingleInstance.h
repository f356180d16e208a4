#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// One viewer per user. The first start listens on a local socket in the
// user's runtime folder; later starts hand their request to it and end.
//
// Checking for a running viewer and starting to listen happen under a lock
// file, so viewers started at the same moment cannot both become the one.
// The lock is held only for that step: a viewer that is killed leaves at most
// a socket file behind, which the next start removes once it has found
// nobody answering there.
class SingleInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role {
        Server,    // we are the viewer; requests arrive via requestReceived()
        Forwarded, // a running viewer took the request; this process can end
        Failed     // neither; errorString() says why
    };

    explicit SingleInstance(const QString &folder, QObject *parent = nullptr);

    // The runtime folder, or a private folder in the temporary folder where
    // the platform has none.
    static QString defaultFolder();

    Role start(const QByteArray &request);
    // Only the hand-over to a running viewer, without lock or server: usable
    // before any application object exists.
    bool tryForward(const QByteArray &request) { return forward(request) == Delivery::Delivered; }
    QString errorString() const { return m_error; }
    QString socketPath() const;

Q_SIGNALS:
    void requestReceived(const QByteArray &request);

private:
    enum class Delivery { Delivered, NobodyListening, NoAnswer };

    Delivery forward(const QByteArray &request);
    void onNewConnection();
    void readRequest(QLocalSocket *socket);

    QString m_folder;
    QLocalServer *m_server;
    QString m_error;
};
