// hexlore-help: shows a Hexlore help file at a topic or as a whole, in one
// window per user. See CommandLine.h for the arguments.
//
// Most starts only hand a topic to the viewer that is already running. This
// executable links neither Qt nor anything else of the viewer, so such a
// start costs a few milliseconds (see QuickForward.h). The viewer itself,
// libhexlore-help-viewer beside this executable, is loaded only when the
// quick hand-over does not apply or finds no viewer; it then parses the
// command line properly, tries the hand-over again, and if need be becomes
// the viewer. The process stays hexlore-help either way, which the lock's
// stale check and the window's class rely on.
#include "handover/HandOver.h"
#include "handover/QuickForward.h"
#include "appfolder/ExecutableFolder.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

namespace {

constexpr char kViewerModule[] = "libhexlore-help-viewer.so";
constexpr char kViewerEntry[] = "hexlore_help_viewer_main";

} // namespace

int main(int argc, char **argv)
{
    if (const auto request = quickforward::EncodeRequest(argc, argv)) {
        if (const auto folder = quickforward::RuntimeFolder()) {
            const std::string socket = *folder + '/' + handover::kSocketName;
            if (quickforward::Deliver(socket, *request, handover::kAnswerMs))
                return 0;
        }
    }

    const std::string module = hexlore::ExecutableFolder(argv[0]) + '/' + kViewerModule;
    void *viewer = dlopen(module.c_str(), RTLD_LAZY | RTLD_LOCAL);
    if (!viewer) {
        std::fprintf(stderr, "hexlore-help: cannot load the viewer: %s\n", dlerror());
        return 1;
    }
    using Entry = int (*)(int, char **);
    const auto entry = reinterpret_cast<Entry>(dlsym(viewer, kViewerEntry));
    if (!entry) {
        std::fprintf(stderr, "hexlore-help: %s is not the viewer: %s\n", module.c_str(), dlerror());
        return 1;
    }
    return entry(argc, argv);
}
