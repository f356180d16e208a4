#pragma once

#include <QString>

class QWidget;

namespace hexlore {

namespace formprintmodule {
struct Functions;
}

// Prints the form through the print module, libhexlore-form-print beside the
// launcher, loaded on first use: Qt's print support is not needed to show
// the launcher, and linking it in would load it at every start.
class FormPrintLoader
{
public:
    struct Module {
        const formprintmodule::Functions *functions = nullptr;
        // Why the module could not be used, in words for the reader that
        // name its file; empty when it was loaded.
        QString error;
    };

    // Loads the print module from the given folder (kept loaded).
    static Module load(const QString &folder);

    // Prints the form on the default printer (FormPrinter::print), the module
    // loaded once from the launcher's own folder. False with the reason when
    // the module is missing or damaged, as when the printer fails.
    static bool print(QWidget &form, QString *error);
};

} // namespace hexlore
