#include "Sodium.h"

#include <sodium.h>

namespace hexlore::delivery::detail {

bool sodiumReady()
{
    // sodium_init() is safe to call from several threads, and a static
    // initialiser runs it once.
    static const bool ready = sodium_init() >= 0;
    return ready;
}

} // namespace hexlore::delivery::detail
