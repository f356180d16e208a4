#pragma once

#include <climits>
#include <cstdlib>
#include <string>

namespace hexlore {

// The folder of the running executable, without Qt: for the small programs
// that load their module from beside themselves before any Qt is loaded.
inline std::string ExecutableFolder(const char *argv0)
{
    char path[PATH_MAX];
    if (!realpath("/proc/self/exe", path) && !realpath(argv0, path))
        return ".";
    const std::string folder = path;
    return folder.substr(0, folder.rfind('/'));
}

} // namespace hexlore
