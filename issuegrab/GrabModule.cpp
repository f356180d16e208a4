/*
 * Builds the module's path in the given folder, resolves its creating function and returns the run
 * that function makes, bound to the given view. The caller owns the run; when the entry point is
 * not found it gets null and a text for the reader.
 */
#include "GrabModule.h"

#include "modules/ModuleLoader.h"

#include <QCoreApplication>

namespace hexlore::issuegrab {

std::unique_ptr<GrabRun> LoadGrabModule(const QString &folder, GrabView *view, QString *error)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(kGrabModuleName);
    // Kept loaded until the process ends: the run's code lives in it.
    const ModuleEntry entry = LoadModuleEntry(path, kGrabCreateSymbol);
    if (!entry.address) {
        *error = QCoreApplication::translate("GrabModule",
                                             "The download part of the program cannot be "
                                             "loaded: %1. Reinstall Hexlore.")
                     .arg(entry.error);
        return nullptr;
    }
    // The address is untyped, so this type must match the module's exported function exactly; the
    // compiler cannot check it.
    const auto create = reinterpret_cast<HexloreGrabCreate>(entry.address);
    return std::unique_ptr<GrabRun>(create(view));
}

} // namespace hexlore::issuegrab
