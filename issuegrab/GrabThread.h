#pragma once

#include "GrabView.h"

#include <QObject>
#include <QString>
#include <QThread>
#include <atomic>
#include <functional>
#include <vector>

namespace hexlore::issuegrab {

// The download half on a thread of its own: loading the module, the
// connections and the bytes of the issue neither wait for the window's
// thread (its accessibility set-up, its repaints) nor hold it up. What the
// run shows reaches the window on the window's thread, in the order it was
// said; calls made before a window is attached wait for it.
class GrabThread : public QObject, private GrabView
{
    Q_OBJECT

public:
    // Loads the module from folder and starts the run at once.
    explicit GrabThread(const QString &folder, QObject *parent = nullptr);
    // Ends the run (a part downloaded so far stays) and the thread.
    ~GrabThread() override;

    void attach(GrabView *view);
    // Stops the run; the part downloaded so far stays. False when the run
    // had installed the issue already, as it may a moment before Cancel
    // reaches its thread: then nothing was cancelled.
    bool cancel();
    // See GrabRun::readNow; false when the module could not be loaded.
    bool readNow();

private:
    void showFound(int volume, int number, qint64 bytes) override;
    void showProgress(qint64 received, qint64 total, double bytesPerSecond) override;
    void showInstalled(int volume, int number) override;
    void showLatest(int volume, int number) override;
    void showFailure(const Failure &failure) override;
    void showNote(const QString &text) override;
    void post(std::function<void(GrabView *)> call);

    QThread m_thread;
    QObject *m_worker;
    std::atomic<GrabRun *> m_run{nullptr};
    std::atomic<bool> m_installed{false};
    GrabView *m_view = nullptr;
    std::vector<std::function<void(GrabView *)>> m_waiting;
};

} // namespace hexlore::issuegrab
