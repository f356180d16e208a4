#include "GrabThread.h"

#include "GrabModule.h"

namespace hexlore::issuegrab {

GrabThread::GrabThread(const QString &folder, QObject *parent)
    : QObject(parent), m_worker(new QObject)
{
    m_thread.setObjectName(QStringLiteral("issuegrab-run"));
    m_worker->moveToThread(&m_thread);
    m_thread.start();
    QMetaObject::invokeMethod(
        m_worker,
        [this, folder] {
            QString error;
            std::unique_ptr<GrabRun> run = LoadGrabModule(folder, this, &error);
            if (!run) {
                showFailure(Failed(kExitCannotRun, error));
                return;
            }
            m_run = run.release();
            m_run.load()->start();
        },
        Qt::QueuedConnection);
}

GrabThread::~GrabThread()
{
    // The run's objects belong to its thread and are deleted there.
    QMetaObject::invokeMethod(
        m_worker, [this] { delete m_run.exchange(nullptr); }, Qt::BlockingQueuedConnection);
    m_thread.quit();
    m_thread.wait();
    delete m_worker;
}

void GrabThread::attach(GrabView *view)
{
    m_view = view;
    if (!view)
        return;
    for (const auto &call : std::exchange(m_waiting, {}))
        call(view);
}

bool GrabThread::cancel()
{
    // After the start queued before it, so there is a run to stop (or none
    // could be loaded). Waited for: once the run has stopped on its thread
    // it installs nothing more, so whether it had is then known. The run
    // never waits for this thread, so the wait is short.
    QMetaObject::invokeMethod(
        m_worker,
        [this] {
            if (GrabRun *run = m_run.load())
                run->cancel();
        },
        Qt::BlockingQueuedConnection);
    return !m_installed;
}

bool GrabThread::readNow()
{
    // Runs here: it starts the viewer and writes a setting, and touches
    // nothing of the download.
    GrabRun *run = m_run.load();
    return run && run->readNow();
}

void GrabThread::post(std::function<void(GrabView *)> call)
{
    QMetaObject::invokeMethod(
        this,
        [this, call = std::move(call)] {
            if (m_view)
                call(m_view);
            else
                m_waiting.push_back(call);
        },
        Qt::QueuedConnection);
}

void GrabThread::showFound(int volume, int number, qint64 bytes)
{
    post([=](GrabView *view) { view->showFound(volume, number, bytes); });
}

void GrabThread::showProgress(qint64 received, qint64 total, double bytesPerSecond)
{
    post([=](GrabView *view) { view->showProgress(received, total, bytesPerSecond); });
}

void GrabThread::showInstalled(int volume, int number)
{
    m_installed = true;
    post([=](GrabView *view) { view->showInstalled(volume, number); });
}

void GrabThread::showLatest(int volume, int number)
{
    post([=](GrabView *view) { view->showLatest(volume, number); });
}

void GrabThread::showFailure(const Failure &failure)
{
    post([=](GrabView *view) { view->showFailure(failure); });
}

void GrabThread::showNote(const QString &text)
{
    post([=](GrabView *view) { view->showNote(text); });
}

} // namespace hexlore::issuegrab
