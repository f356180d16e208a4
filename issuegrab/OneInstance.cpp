#include "OneInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

namespace hexlore::issuegrab {

namespace {

constexpr char kSocketName[] = "hexlore-issuegrab";
constexpr char kRaise = 'R';
constexpr int kAnswerMs = 5000;
constexpr int kLockWaitMs = 30000;

} // namespace

OneInstance::OneInstance(QObject *parent)
    : QObject(parent)
    , m_folder(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation))
    , m_server(new QLocalServer(this))
{
    if (m_folder.isEmpty())
        m_folder = QDir::tempPath();
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket *socket = m_server->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            // The answer tells the new start that it was heard.
            socket->putChar(kRaise);
            socket->flush();
            Q_EMIT raiseRequested();
        }
    });
}

bool OneInstance::askToRaise()
{
    QLocalSocket socket;
    socket.connectToServer(m_folder + QLatin1Char('/') + QLatin1String(kSocketName));
    if (!socket.waitForConnected(kAnswerMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerMs))
            return false;
    }
    char answer = 0;
    socket.getChar(&answer);
    return answer == kRaise;
}

OneInstance::Role OneInstance::claim()
{
    if (askToRaise())
        return Role::Raised;
    QDir().mkpath(m_folder);
    QLockFile lock(m_folder + QStringLiteral("/hexlore-issuegrab.lock"));
    lock.setStaleLockTime(kLockWaitMs * 2);
    if (!lock.tryLock(kLockWaitMs)) {
        m_error = tr("Cannot take the lock %1.").arg(lock.fileName());
        return Role::Failed;
    }
    // Another start may have begun listening while this one waited.
    if (askToRaise())
        return Role::Raised;
    const QString path = m_folder + QLatin1Char('/') + QLatin1String(kSocketName);
    QLocalServer::removeServer(path);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(path)) {
        m_error = tr("Cannot listen on %1: %2").arg(path, m_server->errorString());
        return Role::Failed;
    }
    return Role::First;
}

} // namespace hexlore::issuegrab
