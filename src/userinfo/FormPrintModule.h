#pragma once

// What the launcher and its form print module agree on: the module's file
// name and the one function the launcher looks up in it, which hands out the
// module's functions (see FormPrinter.h for what they do).

#include <QtGlobal>

class QString;
class QWidget;

namespace hexlore::formprintmodule {

inline constexpr char kFileName[] = "libhexlore-form-print.so";
inline constexpr char kEntry[] = "hexlore_form_print_functions";

struct Functions {
    bool (*print)(QWidget &form, QString *error);
};

using Entry = const Functions *(*)();

} // namespace hexlore::formprintmodule

// Defined by the module, found by the launcher under the name kEntry.
extern "C" Q_DECL_EXPORT const hexlore::formprintmodule::Functions *hexlore_form_print_functions();
