#include "StreamHasher.h"

#include "delivery/Sha256.h"

#include <QThread>

namespace hexlore::issuegrab {

StreamHasher::StreamHasher()
    : m_thread(new QThread)
    , m_worker(new QObject)
    , m_hash(new delivery::Sha256)
{
    m_worker->moveToThread(m_thread);
    m_thread->start();
}

StreamHasher::~StreamHasher()
{
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
    delete m_thread;
    delete m_hash;
}

void StreamHasher::add(const QByteArray &piece)
{
    // The piece is shared, not copied: nobody writes to it any more.
    QMetaObject::invokeMethod(m_worker, [hash = m_hash, piece] { hash->add(piece); },
                              Qt::QueuedConnection);
}

void StreamHasher::reset()
{
    QMetaObject::invokeMethod(m_worker, [hash = m_hash] { *hash = delivery::Sha256(); },
                              Qt::QueuedConnection);
}

QByteArray StreamHasher::hex()
{
    QByteArray result;
    QMetaObject::invokeMethod(m_worker, [hash = m_hash, &result] { result = hash->hex(); },
                              Qt::BlockingQueuedConnection);
    return result;
}

} // namespace hexlore::issuegrab
