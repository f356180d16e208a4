#include "modules/ModuleLoader.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace hexlore {

namespace {

// The system's reason says what is wrong with the module and usually names
// its file; when it does not, the path goes in front, so that the reader
// always learns which file is missing or damaged.
QString reasonFor(const QString &path, const char *systemReason)
{
    QString reason = QString::fromLocal8Bit(systemReason ? systemReason : "unknown error");
    if (!reason.contains(path))
        reason = path + QStringLiteral(": ") + reason;
    return reason;
}

} // namespace

ModuleEntry LoadModuleEntry(const QString &path, const char *entryName)
{
    ModuleEntry entry;
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        entry.error = reasonFor(path, dlerror());
        return entry;
    }
    entry.address = dlsym(handle, entryName);
    if (!entry.address)
        entry.error = reasonFor(path, dlerror());
    return entry;
}

QString FolderOfBinaryHolding(const void *address)
{
    Dl_info info;
    if (!dladdr(address, &info) || !info.dli_fname)
        return {};
    return QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
}

} // namespace hexlore
