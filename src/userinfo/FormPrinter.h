#pragma once

#include <QString>

class QImage;
class QPrinter;
class QWidget;

namespace hexlore {

// Prints a window the way it looks on screen: an image of its client area,
// rendered at the printer's resolution, at its real size in the top-left
// corner of the printable area of one page on the default printer.
class FormPrinter
{
public:
    // Returns false with a reason the reader can understand when there is no
    // printer, no print system, or the job could not be made.
    static bool print(QWidget &form, QString *error);

    // The image that goes on paper for a printer of the given resolution in
    // dots per inch: made at that resolution, but at least at the screen's
    // (96) and at most at 300.
    static QImage render(QWidget &form, int printerDpi);

    // Prints onto a printer already set up (a file, in tests).
    static bool printOn(QPrinter &printer, QWidget &form, QString *error);
};

} // namespace hexlore
