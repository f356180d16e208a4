/*
 * Sleeps the calling thread for whole seconds after checking that the milliseconds fit 16 bits.
 */
#include "core/WaitSeconds.h"

#include "core/RunTimeError.h"

#include <QThread>
#include <limits>

namespace hexlore {

void WaitSeconds(qint16 &seconds)
{
    const int product = int(seconds) * 1000;
    if (product > std::numeric_limits<qint16>::max() || product < std::numeric_limits<qint16>::min())
        RunTimeError(6, QStringLiteral("Overflow"));
    // Zero and small negative counts return without sleeping.
    if (product > 0)
        QThread::msleep(static_cast<unsigned long>(product));
}

} // namespace hexlore
