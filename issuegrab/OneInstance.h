#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>
#include <memory>

class QSocketNotifier;

namespace hexlore::issuegrab {

// One download at a time per user. The first start holds a lock file in the
// user's runtime folder for as long as it runs; a later start finds it held,
// asks the holder (by the process id the lock file records, with SIGUSR1) to
// bring its window to the front, and ends. Taking the lock is atomic, so two
// starts at the same moment cannot both go on; a killed holder leaves a lock
// whose process is gone, which the next start takes over. Needs Qt Core
// alone, so the check costs the first paint nothing.
class OneInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { First, Raised, Failed };

    explicit OneInstance(QObject *parent = nullptr);
    ~OneInstance() override;
    Role claim();

Q_SIGNALS:
    void raiseRequested();

private:
    std::unique_ptr<QLockFile> m_lock;
    QSocketNotifier *m_notifier = nullptr;
};

} // namespace hexlore::issuegrab
