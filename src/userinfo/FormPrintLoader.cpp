#include "userinfo/FormPrintLoader.h"

#include "core/FileSystem.h"
#include "userinfo/FormPrintModule.h"

#include "modules/ModuleLoader.h"

#include <QCoreApplication>
#include <QDir>

namespace hexlore {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("FormPrintLoader", text);
}

QString unavailable(const QString &reason)
{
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
    const ModuleEntry entry = LoadModuleEntry(path, formprintmodule::kEntry);
    if (!entry.address) {
        module.error = unavailable(entry.error);
        return module;
    }
    module.functions = reinterpret_cast<formprintmodule::Entry>(entry.address)();
    if (!module.functions || !module.functions->print) {
        module.functions = nullptr;
        module.error = unavailable(path + QStringLiteral(": the module offers no print function"));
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
