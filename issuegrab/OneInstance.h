#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

namespace hexlore::issuegrab {

// One download at a time per user. The first start listens on a local socket
// in the user's runtime folder; a later start asks it to come to the front
// and ends. The check and the listen happen under a lock file, so two starts
// at the same moment cannot both go on; a killed program leaves at most a
// socket file, which the next start removes once nobody answers on it.
class OneInstance : public QObject
{
    Q_OBJECT

public:
    enum class Role { First, Raised, Failed };

    explicit OneInstance(QObject *parent = nullptr);
    Role claim();
    QString errorString() const { return m_error; }

Q_SIGNALS:
    void raiseRequested();

private:
    bool askToRaise();
    QString m_folder;
    QLocalServer *m_server;
    QString m_error;
};

} // namespace hexlore::issuegrab
