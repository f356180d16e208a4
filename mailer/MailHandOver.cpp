#include "MailHandOver.h"

#include <QCoreApplication>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace hexlore::mailer {

namespace {

constexpr char kXdgEmail[] = "xdg-email";
// xdg-email's status for "no method available" (no mail program, no browser).
constexpr int kNoMethodStatus = 3;
// A mail program that keeps xdg-email waiting this long has the message open.
constexpr int kWaitMs = 30000;

QString tr(const char *text)
{
    return QCoreApplication::translate("MailHandOver", text);
}

// For the benchmarks only: with HEXLORE_HANDOVER_PROBE set, the moment the
// mail program has been started, on the clock the benchmark reads.
void reportHandOver()
{
    if (!std::getenv("HEXLORE_HANDOVER_PROBE"))
        return;
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    std::fprintf(stderr, "hand-over %lld\n",
                 static_cast<long long>(
                     std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
    std::fflush(stderr);
}

// False when the process is still running after timeoutMs (it is then left
// to run) or cannot be waited for. Without pidfd (kernels before 5.3) it
// waits as long as the process runs.
bool waitForExit(pid_t pid, int timeoutMs, int *status)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd >= 0) {
        pollfd ended{pidfd, POLLIN, 0};
        int ready;
        do
            ready = poll(&ended, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);
        close(pidfd);
        if (ready == 0)
            return false;
    }
    while (waitpid(pid, status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

} // namespace

HandOverResult HandOverToMailProgram(const QByteArray &mailtoUri)
{
    char program[] = "xdg-email";
    QByteArray uri = mailtoUri;
    char *argv[] = {program, uri.data(), nullptr};
    // Found on PATH, as a desktop's own tools are.
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, kXdgEmail, nullptr, nullptr, argv, environ);
    if (error == ENOENT)
        return {false, tr("xdg-email is not installed (it comes with the package xdg-utils)")};
    if (error != 0)
        return {false, tr("xdg-email could not be started: %1")
                           .arg(QString::fromLocal8Bit(std::strerror(error)))};
    reportHandOver();

    int status = 0;
    if (!waitForExit(pid, kWaitMs, &status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0))
        return {true, {}};
    if (WIFSIGNALED(status))
        return {false, tr("xdg-email was ended by signal %1").arg(WTERMSIG(status))};
    if (WEXITSTATUS(status) == kNoMethodStatus)
        return {false, tr("xdg-email found no mail program set up for new messages")};
    return {false, tr("xdg-email could not open your mail program (exit status %1)")
                       .arg(WEXITSTATUS(status))};
}

} // namespace hexlore::mailer
