#pragma once

// The baselines report their first paint exactly as the programs they are
// compared with do (see src/core/FirstPaintProbe.h): with
// HEXLORE_FIRST_PAINT_PROBE set, "first-paint <ns>" (steady clock) goes to
// standard error once the first paint has been flushed; with the value
// "exit" the process then ends at once so its peak memory can be read.
// Kept separate from the program's probe so a baseline links nothing of it.

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace bench {

class FirstPaintReport : public QObject
{
public:
    static void install()
    {
        const QByteArray mode = qgetenv("HEXLORE_FIRST_PAINT_PROBE");
        if (mode.isEmpty())
            return;
        QCoreApplication::instance()->installEventFilter(new FirstPaintReport(mode == "exit"));
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (m_armed && event->type() == QEvent::Paint) {
            m_armed = false;
            // Same moment as the program's probe: after the frame is flushed.
            QTimer::singleShot(0, this, [this] { report(); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    explicit FirstPaintReport(bool exitAfter) : m_exitAfter(exitAfter) {}

    void report()
    {
        const auto now = std::chrono::steady_clock::now().time_since_epoch();
        std::fprintf(stderr, "first-paint %lld\n",
                     static_cast<long long>(
                         std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
        std::fflush(stderr);
        if (m_exitAfter)
            std::_Exit(0);
    }

    bool m_exitAfter;
    bool m_armed = true;
};

} // namespace bench
