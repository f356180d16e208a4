#include "OneInstance.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace hexlore::issuegrab {

namespace {

int raisePipe[2] = {-1, -1};

extern "C" void onRaiseSignal(int)
{
    const char byte = 'R';
    // Nothing else is safe in a signal handler; a full pipe already says it.
    [[maybe_unused]] const auto written = ::write(raisePipe[1], &byte, 1);
}

QString lockPath()
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        folder = QDir::tempPath();
    QDir().mkpath(folder);
    return folder + QStringLiteral("/hexlore-issuegrab.lock");
}

} // namespace

OneInstance::OneInstance(QObject *parent) : QObject(parent) {}

OneInstance::~OneInstance() = default;

OneInstance::Role OneInstance::claim()
{
    // Ready for a later start's signal before the lock says where to send it.
    if (raisePipe[0] < 0 && ::pipe2(raisePipe, O_CLOEXEC | O_NONBLOCK) == 0) {
        m_notifier = new QSocketNotifier(raisePipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            char buffer[64];
            while (::read(raisePipe[0], buffer, sizeof buffer) > 0) {
            }
            Q_EMIT raiseRequested();
        });
        struct sigaction action = {};
        action.sa_handler = onRaiseSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        ::sigaction(SIGUSR1, &action, nullptr);
    }

    m_lock = std::make_unique<QLockFile>(lockPath());
    // Held for the whole run, however long: only a holder that is gone
    // makes the lock stale.
    m_lock->setStaleLockTime(0);
    const QDeadlineTimer deadline(5000);
    while (!deadline.hasExpired()) {
        if (m_lock->tryLock(0))
            return Role::First;
        qint64 pid = 0;
        QString host, app;
        // The holder writes its id just after it creates the file.
        if (m_lock->error() == QLockFile::LockFailedError && m_lock->getLockInfo(&pid, &host, &app) &&
            pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), SIGUSR1) == 0)
            return Role::Raised;
        QThread::msleep(20);
    }
    return Role::Failed;
}

} // namespace hexlore::issuegrab
