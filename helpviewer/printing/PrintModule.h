#pragma once

// What the viewer and its print module agree on: the module's file name and
// the one function the viewer looks up in it, which hands out the module's
// functions (see TopicPrinter.h for what they do).

#include <QtGlobal>

class QPrinter;
class QString;
class QTextDocument;
class QWidget;

namespace printmodule {

inline constexpr char kFileName[] = "libhexlore-help-print.so";
inline constexpr char kEntry[] = "hexlore_help_print_functions";

struct Functions {
    void (*print)(QWidget *parent, const QTextDocument *page, const QString &title);
    void (*preview)(QWidget *parent, const QTextDocument *page, const QString &title);
    bool (*render)(const QTextDocument *page, const QString &title, QPrinter *printer,
                   QString *error);
};

using Entry = const Functions *(*)();

} // namespace printmodule

// Defined by the module, found by the viewer under the name kEntry.
extern "C" Q_DECL_EXPORT const printmodule::Functions *hexlore_help_print_functions();
