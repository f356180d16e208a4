#include "handover/SingleInstance.h"

#include "handover/HandOver.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace {

constexpr auto kStreamVersion = QDataStream::Qt_6_4;
using handover::kAccepted;
using handover::kAnswerMs;

// Generous, for the reasons kAnswerMs is.
constexpr int kConnectMs = 5000;
constexpr int kLockWaitMs = 30000;

QString userName()
{
    for (const char *var : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(var);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("default");
}

} // namespace

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent)
    , m_folder(folder)
    , m_server(new QLocalServer(this))
{
    connect(m_server, &QLocalServer::newConnection, this, &SingleInstance::onNewConnection);
}

QString SingleInstance::defaultFolder()
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (!runtime.isEmpty())
        return runtime;
    const QString fallback = QDir::tempPath() + QStringLiteral("/hexlore-help-") + userName();
    QDir().mkpath(fallback);
    // Other users must not reach our socket or plant theirs.
    QFile::setPermissions(fallback,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return fallback;
}

QString SingleInstance::socketPath() const
{
    return m_folder + QLatin1Char('/') + QLatin1String(handover::kSocketName);
}

SingleInstance::Role SingleInstance::start(const QByteArray &request)
{
    // The common case needs no lock: a viewer is running and answers.
    Delivery delivery = forward(request);
    if (delivery == Delivery::Delivered)
        return Role::Forwarded;

    QDir().mkpath(m_folder);
    QLockFile lock(m_folder + QStringLiteral("/hexlore-help.lock"));
    // Stale-lock detection by process id covers a holder that was killed;
    // the time limit is only a last resort for a lock left by a reused pid.
    lock.setStaleLockTime(kLockWaitMs * 2);
    if (!lock.tryLock(kLockWaitMs)) {
        m_error = tr("Cannot take the lock %1 to start the help viewer.").arg(lock.fileName());
        return Role::Failed;
    }

    // Another start may have become the viewer while we waited.
    delivery = forward(request);
    if (delivery == Delivery::Delivered)
        return Role::Forwarded;
    if (delivery == Delivery::NoAnswer) {
        m_error = tr("A running help viewer does not answer on %1.").arg(socketPath());
        return Role::Failed;
    }

    // Nobody answered, so a socket file left here belongs to a viewer that is
    // gone. Removing it is safe only now: under the lock, after the failed
    // connection.
    QLocalServer::removeServer(socketPath());
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(socketPath())) {
        m_error = tr("Cannot listen on %1: %2").arg(socketPath(), m_server->errorString());
        return Role::Failed;
    }
    return Role::Server;
}

SingleInstance::Delivery SingleInstance::forward(const QByteArray &request)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath());
    if (!socket.waitForConnected(kConnectMs))
        return Delivery::NobodyListening;

    QDataStream out(&socket);
    out.setVersion(kStreamVersion);
    out << request;
    socket.flush();

    // Wait for the answer: ending before it could lose the request if the
    // viewer dies in between, and the launcher relies on it being shown.
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerMs)) {
            // A viewer that died after accepting leaves a closed socket:
            // there is nobody to wait for, and the next viewer can take over.
            return socket.state() == QLocalSocket::ConnectedState ? Delivery::NoAnswer
                                                                  : Delivery::NobodyListening;
        }
    }
    char answer = 0;
    socket.getChar(&answer);
    socket.disconnectFromServer();
    return answer == kAccepted ? Delivery::Delivered : Delivery::NoAnswer;
}

void SingleInstance::onNewConnection()
{
    while (QLocalSocket *socket = m_server->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readRequest(socket); });
        // The request may have arrived with the connection.
        if (socket->bytesAvailable() > 0)
            readRequest(socket);
    }
}

void SingleInstance::readRequest(QLocalSocket *socket)
{
    QDataStream in(socket);
    in.setVersion(kStreamVersion);
    in.startTransaction();
    QByteArray request;
    in >> request;
    if (!in.commitTransaction())
        return; // not complete yet; readyRead brings the rest
    socket->putChar(kAccepted);
    socket->flush();
    Q_EMIT requestReceived(request);
}
