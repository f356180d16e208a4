#include "printing/TopicPrinter.h"

#include "printing/PrintModule.h"

#include "modules/ModuleLoader.h"

#include <QCoreApplication>
#include <QMessageBox>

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

Module load()
{
    Module module;
    // Installed beside the viewer's module (the tests put a copy beside
    // their programs). Only there: a print module from elsewhere could be
    // another version's.
    const QString folder = hexlore::FolderOfBinaryHolding(&kHere);
    if (folder.isEmpty()) {
        module.error = QStringLiteral("cannot tell where the viewer is installed");
        return module;
    }
    const hexlore::ModuleEntry entry = hexlore::LoadModuleEntry(
            folder + u'/' + QLatin1StringView(printmodule::kFileName), printmodule::kEntry);
    if (!entry.address) {
        module.error = entry.error;
        return module;
    }
    module.functions = reinterpret_cast<printmodule::Entry>(entry.address)();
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
