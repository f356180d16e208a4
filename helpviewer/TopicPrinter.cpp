#include "TopicPrinter.h"

#include "PrintModule.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>

#include <dlfcn.h>

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("TopicPrinter", text);
}

struct Module {
    const printmodule::Functions *functions = nullptr;
    QString error;
};

// Marks the binary that holds this code: the viewer's module, or a test.
const char kHere = 0;

void *open(const QByteArray &path, QString *error)
{
    void *handle = dlopen(path.constData(), RTLD_NOW | RTLD_LOCAL);
    if (!handle && error && error->isEmpty())
        *error = QString::fromLocal8Bit(dlerror());
    return handle;
}

Module load()
{
    Module module;
    // Installed beside the viewer's module. Failing that, wherever the
    // dynamic linker finds it by name: the tests point their run path at
    // the folder it is built in.
    void *handle = nullptr;
    Dl_info info;
    if (dladdr(&kHere, &info) && info.dli_fname) {
        const QString folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
        handle = open(QFile::encodeName(folder + u'/' + QLatin1StringView(printmodule::kFileName)),
                      &module.error);
    }
    if (!handle)
        handle = open(printmodule::kFileName, &module.error);
    if (!handle)
        return module;
    const auto entry = reinterpret_cast<printmodule::Entry>(dlsym(handle, printmodule::kEntry));
    if (!entry) {
        module.error = QString::fromLocal8Bit(dlerror());
        return module;
    }
    module.functions = entry();
    module.error.clear();
    return module;
}

// Loaded once, on first use, and kept: closing it could pull code from
// under objects Qt still holds (its meta-objects, its dialogs' classes).
const Module &module()
{
    static const Module loaded = load();
    return loaded;
}

void showUnavailable(QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, tr("Cannot Print, Please Reinstall Hexlore"),
                    tr("Printing is not available: a part of the help viewer is missing or "
                       "damaged."),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("printUnavailableMessage"));
    box.setInformativeText(tr("Reinstall Hexlore to print topics."));
    box.setDetailedText(module().error);
    box.exec();
}

} // namespace

void TopicPrinter::print(QWidget *parent, const QTextDocument *page, const QString &title)
{
    if (const auto *functions = module().functions)
        functions->print(parent, page, title);
    else
        showUnavailable(parent);
}

void TopicPrinter::preview(QWidget *parent, const QTextDocument *page, const QString &title)
{
    if (const auto *functions = module().functions)
        functions->preview(parent, page, title);
    else
        showUnavailable(parent);
}

bool TopicPrinter::render(const QTextDocument *page, const QString &title, QPrinter *printer,
                          QString *error)
{
    if (const auto *functions = module().functions)
        return functions->render(page, title, printer, error);
    if (error)
        *error = tr("Printing is not available: %1").arg(module().error);
    return false;
}
