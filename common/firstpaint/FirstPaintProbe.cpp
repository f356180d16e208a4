/*
 * Prints a steady-clock time to standard error after a paint, for timing runs. An application-wide
 * event filter sees the paint event, disarms itself and queues report() on the event loop;
 * ArmFirstPaintProbe() arms it again. The application object must exist before
 * InstallFirstPaintProbe() is called with the variable set.
 */
#include "firstpaint/FirstPaintProbe.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace hexlore {

namespace {

class Probe : public QObject
{
public:
    explicit Probe(bool exitAfter) : m_exitAfter(exitAfter) {}
    void arm() { m_armed = true; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_armed && event->type() == QEvent::Paint) {
            // Disarmed before the report is queued, so several paint events in one frame give one
            // line.
            m_armed = false;
            // Report once the whole frame has been painted and flushed.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void report()
    {
        // steady_clock is CLOCK_MONOTONIC on Linux, the clock the harness reads.
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "first-paint %lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stderr);
        // _Exit runs no destructors or atexit handlers.
        if (m_exitAfter)
            std::_Exit(0);
    }

    bool m_exitAfter;
    bool m_armed = true;
};

Probe *probe = nullptr;

} // namespace

void InstallFirstPaintProbe()
{
    const QByteArray mode = qgetenv("HEXLORE_FIRST_PAINT_PROBE");
    // A second call must not add a second filter.
    if (mode.isEmpty() || probe)
        return;
    probe = new Probe(mode == "exit");
    QCoreApplication::instance()->installEventFilter(probe);
}

void ArmFirstPaintProbe()
{
    if (probe)
        probe->arm();
}

} // namespace hexlore
