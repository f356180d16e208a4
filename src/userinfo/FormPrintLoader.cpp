#include "userinfo/FormPrintLoader.h"

#include "core/FileSystem.h"
#include "userinfo/FormPrintModule.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <dlfcn.h>

namespace hexlore {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FormPrintLoader", text);
}

// The system's reason (dlerror) says what is wrong with the module and
// usually names its file; when it does not, the path is put in front, so that
// the reader always learns which file is missing or damaged.
QString unavailable(const QString &path, const char *systemReason)
{
    QString reason = QString::fromLocal8Bit(systemReason ? systemReason : "unknown error");
    if (!reason.contains(path))
        reason = path + QStringLiteral(": ") + reason;
    return tr("Printing is not available: a part of Hexlore is missing or damaged.\n\n%1\n\n"
              "Reinstall Hexlore to print the form.")
        .arg(reason);
}

} // namespace

FormPrintLoader::Module FormPrintLoader::load(const QString &folder)
{
    Module module;
    const QString path = QDir::toNativeSeparators(
        QDir(folder).absoluteFilePath(QLatin1StringView(formprintmodule::kFileName)));
    // Never closed: Qt's print support, which the module brings in, keeps its
    // print system plugin loaded and registered after the print.
    void *handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        module.error = unavailable(path, dlerror());
        return module;
    }
    const auto entry =
        reinterpret_cast<formprintmodule::Entry>(dlsym(handle, formprintmodule::kEntry));
    if (!entry) {
        module.error = unavailable(path, dlerror());
        return module;
    }
    module.functions = entry();
    if (!module.functions || !module.functions->print) {
        module.functions = nullptr;
        module.error = unavailable(path, "the module offers no print function");
    }
    return module;
}

bool FormPrintLoader::print(QWidget &form, QString *error)
{
    // Installed beside the launcher, and only there: a module from elsewhere
    // could be another version's. Loaded once, on first use.
    static const Module module = load(AppFolder());
    if (module.functions)
        return module.functions->print(form, error);
    if (error)
        *error = module.error;
    return false;
}

} // namespace hexlore
