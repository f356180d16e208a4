#include "fonts/FontConfigWarmUp.h"

#include <fontconfig/fontconfig.h>

#include <thread>

namespace hexlore {

namespace {

struct WarmUp
{
    std::thread thread;
    // A program that ends early still lets the worker finish first.
    ~WarmUp()
    {
        if (thread.joinable())
            thread.join();
    }
};

WarmUp &warmUp()
{
    static WarmUp state;
    return state;
}

} // namespace

void StartFontConfigWarmUp()
{
    WarmUp &state = warmUp();
    if (!state.thread.joinable())
        state.thread = std::thread([] { FcInit(); });
}

void WaitForFontConfig()
{
    WarmUp &state = warmUp();
    if (state.thread.joinable())
        state.thread.join();
}

} // namespace hexlore
