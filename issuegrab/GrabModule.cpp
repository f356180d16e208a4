#include "GrabModule.h"

#include <QCoreApplication>
#include <QFile>
#include <dlfcn.h>

namespace hexlore::issuegrab {

std::unique_ptr<GrabRun> LoadGrabModule(const QString &folder, GrabView *view, QString *error)
{
    const QString path = folder + QLatin1Char('/') + QLatin1String(kGrabModuleName);
    // Kept loaded until the process ends: the run's code lives in it.
    void *module = ::dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *error = QCoreApplication::translate("GrabModule",
                                             "The download part of the program, %1, cannot be "
                                             "loaded: %2. Reinstall Hexlore.")
                     .arg(path, QString::fromLocal8Bit(::dlerror()));
        return nullptr;
    }
    const auto create = reinterpret_cast<HexloreGrabCreate>(::dlsym(module, kGrabCreateSymbol));
    if (!create) {
        *error = QCoreApplication::translate("GrabModule",
                                             "%1 is not the download part of this program. "
                                             "Reinstall Hexlore.")
                     .arg(path);
        return nullptr;
    }
    return std::unique_ptr<GrabRun>(create(view));
}

} // namespace hexlore::issuegrab
