#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

class QSocketNotifier;

// One viewer per user. The first start listens on a local socket in the
// user's runtime folder; later starts hand their request to it and end.
//
// Checking for a running viewer and starting to listen happen under a lock
// file, so viewers started at the same moment cannot both become the one.
// The lock is held only for that step: a viewer that is killed leaves at most
// a socket file behind, which the next start removes once it has found
// nobody answering there.
//
// A local (Unix domain) socket of the system's own, not Qt Network's: that
// library and what it brings along (Kerberos, the proxy library) would be
// loaded at every start of the viewer for this one socket. The sender's
// side is QuickForward, which the executable uses before Qt is loaded.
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
    // Stops listening and removes the socket file.
    ~SingleInstance() override;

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
    struct Connection;

    Delivery forward(const QByteArray &request);
    bool listen();
    void onNewConnection();
    void readRequest(Connection *connection);
    void drop(Connection *connection);

    QString m_folder;
    int m_listening = -1;
    QSocketNotifier *m_newConnections = nullptr;
    std::vector<std::unique_ptr<Connection>> m_connections;
    QString m_error;
};
