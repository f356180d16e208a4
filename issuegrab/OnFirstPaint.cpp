#include "OnFirstPaint.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace hexlore::issuegrab {

namespace {

class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *window, std::function<void()> work)
        : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
        // A window that is never painted (hidden, minimised at once) must
        // not stop the work for good.
        QTimer::singleShot(2000, this, [this] { run(); });
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            watched->removeEventFilter(this);
            run();
        }
        return false;
    }

private:
    void run()
    {
        if (!m_work)
            return;
        auto work = std::move(m_work);
        m_work = nullptr;
        work();
    }

    std::function<void()> m_work;
};

} // namespace

void OnFirstPaint(QWidget *window, std::function<void()> work)
{
    new PaintWatch(window, std::move(work));
}

} // namespace hexlore::issuegrab
