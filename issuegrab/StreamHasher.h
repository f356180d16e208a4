#pragma once

#include <QByteArray>
#include <QObject>

class QThread;

namespace hexlore::delivery {
class Sha256;
}

namespace hexlore::issuegrab {

// SHA-256 of a download, computed on a thread of its own as the pieces
// arrive: hashing a large issue costs about as much as receiving it, and so
// the two run side by side instead of one after the other. Pieces are hashed
// in the order given; hex() waits for the ones still queued.
class StreamHasher
{
public:
    StreamHasher();
    ~StreamHasher();
    StreamHasher(const StreamHasher &) = delete;
    StreamHasher &operator=(const StreamHasher &) = delete;

    void add(const QByteArray &piece);
    // Starts afresh (the server sent the whole file instead of the rest).
    void reset();
    QByteArray hex();

private:
    QThread *m_thread;
    QObject *m_worker;
    delivery::Sha256 *m_hash;
};

} // namespace hexlore::issuegrab
