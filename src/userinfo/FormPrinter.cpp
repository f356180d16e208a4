#include "userinfo/FormPrinter.h"

#include "core/Twips.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

namespace hexlore {

namespace {

// The image is made at the printer's resolution within these bounds: below
// screen resolution the form would lose detail, above 300 dpi the image only
// costs memory. It is scaled to the form's real size on paper either way.
constexpr int kLeastImageDpi = 96;
constexpr int kMostImageDpi = 300;

QString tr(const char *text)
{
    return QCoreApplication::translate("FormPrinter", text);
}

} // namespace

QImage FormPrinter::render(QWidget &form, int printerDpi)
{
    const int dpi = qBound(kLeastImageDpi, printerDpi, kMostImageDpi);
    const qreal ratio = qreal(dpi) / kLogicalDpi;
    QImage image(form.size() * ratio, QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::white);
    form.render(&image, QPoint(), QRegion(),
                QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return image;
}

bool FormPrinter::printOn(QPrinter &printer, QWidget &form, QString *error)
{
    const int dpi = printer.resolution();
    const QImage image = render(form, dpi);
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
            *error = tr("The printer \"%1\" could not start the print job.")
                         .arg(printer.printerName().isEmpty() ? printer.outputFileName()
                                                              : printer.printerName());
        return false;
    }
    // The form's real size on paper: its logical pixels are 1/96 inch.
    const qreal scale = qreal(dpi) / kLogicalDpi;
    painter.drawImage(QRectF(QPointF(0, 0), QSizeF(form.size()) * scale), image);
    painter.end();
    if (printer.printerState() == QPrinter::Error) {
        if (error)
            *error = tr("The print system reported an error while printing.");
        return false;
    }
    return true;
}

bool FormPrinter::print(QWidget &form, QString *error)
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        if (error)
            *error = QPrinterInfo::availablePrinterNames().isEmpty()
                         ? tr("No printers are installed, or the print system is not running.")
                         : tr("No default printer has been chosen.");
        return false;
    }
    // High resolution: print systems report their lowest (72 dpi for PDF
    // queues) for the printer's own.
    QPrinter printer(info, QPrinter::HighResolution);
    printer.setDocName(tr("Hexlore User Info Form"));
    return printOn(printer, form, error);
}

} // namespace hexlore
