#include "handover/SingleInstance.h"

#include "handover/HandOver.h"
#include "handover/QuickForward.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using handover::kAccepted;
using handover::kAnswerMs;

// Generous, for the reasons kAnswerMs is.
constexpr int kConnectMs = 5000;
constexpr int kLockWaitMs = 30000;
// A request names a file and a topic; anything longer is no request.
constexpr quint32 kRequestCap = 1 << 20;

QString userName()
{
    for (const char *var : {"USER", "LOGNAME"}) {
        const QString name = qEnvironmentVariable(var);
        if (!name.isEmpty())
            return name;
    }
    return QStringLiteral("default");
}

bool toAddress(const QByteArray &path, sockaddr_un *address)
{
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof(address->sun_path)))
        return false;
    std::memcpy(address->sun_path, path.constData(), size_t(path.size()) + 1);
    return true;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

} // namespace

// A sender's connection, until its request has come whole.
struct SingleInstance::Connection {
    int fd = -1;
    std::unique_ptr<QSocketNotifier> readable;
    QByteArray received;
};

SingleInstance::SingleInstance(const QString &folder, QObject *parent)
    : QObject(parent), m_folder(folder)
{
}

SingleInstance::~SingleInstance()
{
    for (const auto &connection : m_connections) {
        connection->readable.reset();
        ::close(connection->fd);
    }
    if (m_listening >= 0) {
        delete m_newConnections;
        ::close(m_listening);
        ::unlink(QFile::encodeName(socketPath()).constData());
    }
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
    ::unlink(QFile::encodeName(socketPath()).constData());
    return listen() ? Role::Server : Role::Failed;
}

bool SingleInstance::listen()
{
    const QByteArray target = QFile::encodeName(socketPath());
    const auto fail = [this](const QString &reason) {
        m_error = tr("Cannot listen on %1: %2").arg(socketPath(), reason);
        return false;
    };
    sockaddr_un address;
    if (!toAddress(target, &address))
        return fail(tr("the path is too long for a local socket"));
    // Bound in a folder of its own that only this user can enter, given its
    // permissions there, and only then moved into place: nobody else can
    // connect in between. That path is the shorter, so it fits if the
    // socket's does.
    QByteArray privateFolder = QFile::encodeName(m_folder) + "/.hxl-XXXXXX";
    if (!::mkdtemp(privateFolder.data()))
        return fail(systemError(errno));
    const QByteArray bound = privateFolder + "/s";
    int error = 0;
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        error = errno;
    else if (!toAddress(bound, &address))
        error = ENAMETOOLONG;
    else if (::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0 ||
             ::chmod(bound.constData(), S_IRUSR | S_IWUSR) != 0 || ::listen(fd, SOMAXCONN) != 0 ||
             ::rename(bound.constData(), target.constData()) != 0)
        error = errno;
    // Left only when a step above failed.
    ::unlink(bound.constData());
    ::rmdir(privateFolder.constData());
    if (error) {
        if (fd >= 0)
            ::close(fd);
        return fail(systemError(error));
    }
    m_listening = fd;
    m_newConnections = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(m_newConnections, &QSocketNotifier::activated, this, &SingleInstance::onNewConnection);
    return true;
}

SingleInstance::Delivery SingleInstance::forward(const QByteArray &request)
{
    // Waiting for the answer: ending before it could lose the request if the
    // viewer dies in between, and the launcher relies on it being shown.
    switch (quickforward::DeliverRequest(QFile::encodeName(socketPath()).toStdString(),
                                         request.toStdString(), kConnectMs, kAnswerMs)) {
    case quickforward::Delivery::Delivered:
        return Delivery::Delivered;
    case quickforward::Delivery::NoAnswer:
        return Delivery::NoAnswer;
    case quickforward::Delivery::NobodyListening:
        break;
    }
    return Delivery::NobodyListening;
}

void SingleInstance::onNewConnection()
{
    for (;;) {
        const int fd = ::accept4(m_listening, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                // Out of descriptors or memory for now: the senders stay
                // queued. Looked at again a little later, rather than
                // spinning on a notice that keeps coming.
                m_newConnections->setEnabled(false);
                QTimer::singleShot(100, m_newConnections,
                                   [notifier = m_newConnections] { notifier->setEnabled(true); });
            }
            return;
        }
        auto connection = std::make_unique<Connection>();
        connection->fd = fd;
        connection->readable = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        Connection *raw = connection.get();
        connect(raw->readable.get(), &QSocketNotifier::activated, this,
                [this, raw] { readRequest(raw); });
        m_connections.push_back(std::move(connection));
        // The request may have arrived with the connection.
        readRequest(raw);
    }
}

void SingleInstance::readRequest(Connection *connection)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(connection->fd, buffer, sizeof buffer, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break; // the rest comes with the next notice
        if (n <= 0) {
            drop(connection); // the sender gave up
            return;
        }
        connection->received.append(buffer, n);
        if (connection->received.size() > qsizetype(kRequestCap) + 4) {
            drop(connection);
            return;
        }
    }
    // One QByteArray as QDataStream writes it: a big-endian length (all ones
    // for a null array), then that many bytes.
    const QByteArray &data = connection->received;
    if (data.size() < 4)
        return;
    const auto byte = [&data](int i) { return quint32(quint8(data[i])); };
    const quint32 length = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    const quint32 bodyLength = length == 0xffffffffu ? 0 : length;
    if (bodyLength > kRequestCap) {
        drop(connection);
        return;
    }
    if (data.size() < 4 + qsizetype(bodyLength))
        return;
    const QByteArray request = data.mid(4, bodyLength);
    // One byte into an empty socket: it always fits. The sender reads it
    // before it sees the connection end.
    const char accepted = kAccepted;
    ::send(connection->fd, &accepted, 1, MSG_NOSIGNAL);
    drop(connection);
    Q_EMIT requestReceived(request);
}

void SingleInstance::drop(Connection *connection)
{
    const auto it = std::find_if(m_connections.begin(), m_connections.end(),
                                 [connection](const auto &kept) { return kept.get() == connection; });
    if (it == m_connections.end())
        return;
    // The notifier may be the one whose signal is being handled: it is
    // switched off now, which lets its descriptor go, and deleted later.
    QSocketNotifier *notifier = connection->readable.release();
    notifier->setEnabled(false);
    notifier->deleteLater();
    ::close(connection->fd);
    m_connections.erase(it);
}
