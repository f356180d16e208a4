// Preloaded into hexlore-publish by the crash tests: the process kills itself
// (SIGKILL, as a power cut or `kill -9` would end it) just before its Nth
// rename(), N from HEXLORE_CRASH_AT_RENAME. Every commit point of a release is
// a rename, so trying each N in turn crashes it at each of them.
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>

extern "C" int rename(const char *from, const char *to)
{
    static int count = 0;
    static const char *setting = std::getenv("HEXLORE_CRASH_AT_RENAME");
    if (setting && ++count == std::atoi(setting))
        std::raise(SIGKILL);
    using Rename = int (*)(const char *, const char *);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    return real(from, to);
}
