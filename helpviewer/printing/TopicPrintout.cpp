#include "printing/TopicPrintout.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QMessageBox>
#include <QPageRanges>
#include <QPainter>
#include <QPixmap>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QScopeGuard>
#include <QScreen>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace {

// Margins of the printout until the reader chooses others.
constexpr qreal kMarginMm = 20;
constexpr qreal kLeastPointSize = 10;
// The title above and the page number below the text: small, grey, and
// apart from the text by a rule and a gap.
constexpr qreal kBandPointSize = 9;
constexpr qreal kBandGapMm = 5;
constexpr qreal kRulePoints = 0.5;
const QColor kBandColour(0x44, 0x44, 0x44);

QString tr(const char *text)
{
    return QCoreApplication::translate("TopicPrinter", text);
}

qreal millimetres(qreal mm, const QPrinter *printer)
{
    return mm / 25.4 * printer->resolution();
}

// Paper is white whatever the desktop's colours: text drawn in the palette's
// colour (text without a colour of its own) must not come out light.
QPalette paperPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Text, Qt::black);
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::Link, QColor(0x00, 0x00, 0xee));
    palette.setColor(QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b));
    return palette;
}

// Where things go on one page, in the printer's device pixels with the
// painter's origin.
struct PageGeometry {
    QFont bandFont;
    QRectF header;
    QRectF body;
    QRectF footer;
    qreal rule = 0;
};

PageGeometry pageGeometry(const QTextDocument &copy, QPrinter *printer)
{
    PageGeometry geometry;
    // Without fullPage the painter's origin is the corner of the area
    // inside the margins.
    const QRectF inside = printer->pageRect(QPrinter::DevicePixel);
    const QRectF area = printer->fullPage() ? inside : QRectF(QPointF(0, 0), inside.size());
    geometry.bandFont = copy.defaultFont();
    geometry.bandFont.setPointSizeF(kBandPointSize);
    const qreal band = QFontMetricsF(geometry.bandFont, printer).height();
    const qreal gap = millimetres(kBandGapMm, printer);
    geometry.rule = kRulePoints / 72 * printer->resolution();
    geometry.header = QRectF(area.left(), area.top(), area.width(), band);
    geometry.footer = QRectF(area.left(), area.bottom() - band, area.width(), band);
    geometry.body = QRectF(QPointF(area.left(), geometry.header.bottom() + gap),
                           QPointF(area.right(), geometry.footer.top() - gap));
    return geometry;
}

// Lays the copy out in pages of the body's size, measured with the
// printer's fonts; returns the number of pages.
int layOut(QTextDocument &copy, const PageGeometry &geometry, QPrinter *printer)
{
    copy.documentLayout()->setPaintDevice(printer);
    copy.setDocumentMargin(0);
    copy.setPageSize(geometry.body.size());
    return copy.pageCount();
}

void drawPage(QPainter &painter, const QTextDocument &copy, const PageGeometry &geometry,
              const QString &title, int number, int count)
{
    const QRectF &body = geometry.body;
    painter.save();
    // The page is a window onto the one long layout.
    const QRectF view(0, (number - 1) * body.height(), body.width(), body.height());
    painter.translate(body.left(), body.top() - view.top());
    painter.setClipRect(view);
    QAbstractTextDocumentLayout::PaintContext context;
    // A line that starts right at the foot of the page (the first line of
    // the next) or ends right at its head (the last of the previous) still
    // touches the view: kept out, it does not turn up twice in the file's
    // text, hidden by the clip, for search and copy to find.
    context.clip = view.adjusted(0, 1, 0, -1);
    context.palette = paperPalette();
    copy.documentLayout()->draw(&painter, context);
    painter.restore();

    painter.save();
    painter.setFont(geometry.bandFont);
    painter.setPen(kBandColour);
    const QFontMetricsF metrics(geometry.bandFont, painter.device());
    painter.drawText(geometry.header, Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, geometry.header.width()));
    painter.drawText(geometry.footer, Qt::AlignHCenter | Qt::AlignVCenter,
                     tr("Page %1 of %2").arg(number).arg(count));
    const qreal y = (geometry.header.bottom() + body.top()) / 2;
    painter.setPen(QPen(kBandColour, geometry.rule));
    painter.drawLine(QPointF(body.left(), y), QPointF(body.right(), y));
    painter.restore();
}

QString printerName(const QPrinter *printer)
{
    return printer->outputFileName().isEmpty() ? printer->printerName() : printer->outputFileName();
}

void showFailure(QWidget *parent, const QString &reason)
{
    QMessageBox box(QMessageBox::Warning, tr("Cannot Print, Please Check Your Printer"), reason,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("printFailedMessage"));
    box.setInformativeText(tr("Check that the printer is switched on and connected and that the "
                              "print system (CUPS) is running, then print again."));
    box.exec();
}

void showNoPrinter(QWidget *parent)
{
    QMessageBox box(QMessageBox::Warning, tr("Cannot Print, Please Set Up a Printer"),
                    tr("No printers are installed, or the print system is not running."),
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("noPrinterMessage"));
    box.setInformativeText(tr("Add a printer in your system's printer settings, or start the "
                              "print system (CUPS), then print again. Print Preview still shows "
                              "the topic on paper and can save it as a PDF file."));
    box.exec();
}

} // namespace

std::unique_ptr<QTextDocument> TopicPrintout::snapshot(const QTextDocument *page)
{
    std::unique_ptr<QTextDocument> copy(page->clone());
    copy->setBaseUrl(page->baseUrl());
    // Paper is read at the desktop's usual text size, whatever the zoom on
    // screen, as web browsers do; but no smaller than a book's. The zoom
    // enlarges the page's default font and its pictures alike.
    const qreal usual = QGuiApplication::font().pointSizeF();
    const qreal shown = page->defaultFont().pointSizeF();
    const qreal zoom = usual > 0 && shown > 0 ? shown / usual : 1;
    QFont font = copy->defaultFont();
    font.setPointSizeF(qMax(usual, kLeastPointSize));
    copy->setDefaultFont(font);

    QList<std::pair<QTextCursor, QTextImageFormat>> unzoomed;
    for (QTextBlock block = copy->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            // clone() keeps the resources added by hand, but not the
            // pictures the page loaded through its browser: without a
            // browser to ask, the copy would print Qt's broken picture.
            const QUrl name(image.name());
            const QVariant picture = page->resource(QTextDocument::ImageResource, name);
            if (picture.isValid())
                copy->addResource(QTextDocument::ImageResource, page->baseUrl().resolved(name),
                                  picture);
            if (qFuzzyCompare(zoom, 1))
                continue;
            const bool sized = image.hasProperty(QTextFormat::ImageWidth) ||
                               image.hasProperty(QTextFormat::ImageHeight);
            if (sized) {
                if (image.hasProperty(QTextFormat::ImageWidth))
                    image.setWidth(image.width() / zoom);
                if (image.hasProperty(QTextFormat::ImageHeight))
                    image.setHeight(image.height() / zoom);
            } else {
                // The browser hands out pixmaps; a page may still carry images.
                const QSizeF shownSize = picture.typeId() == QMetaType::QPixmap
                                             ? picture.value<QPixmap>().deviceIndependentSize()
                                             : picture.value<QImage>().deviceIndependentSize();
                if (shownSize.isEmpty())
                    continue;
                const QSizeF size = shownSize / zoom;
                image.setWidth(size.width());
                image.setHeight(size.height());
            }
            QTextCursor cursor(copy.get());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            unzoomed.append({cursor, image});
        }
    }
    for (auto &[cursor, image] : unzoomed)
        cursor.setCharFormat(image);
    return copy;
}

void TopicPrintout::setUp(QPrinter *printer, const QString &title)
{
    printer->setDocName(title);
    printer->setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                            QPageLayout::Millimeter);
}

bool TopicPrintout::renderCopy(QTextDocument &copy, const QString &title, QPrinter *printer,
                               QString *error)
{
    const auto fail = [error](const QString &reason) {
        if (error)
            *error = reason;
        return false;
    };
    const PageGeometry geometry = pageGeometry(copy, printer);
    if (geometry.body.width() < 1 || geometry.body.height() < 1)
        return fail(tr("The page's margins leave no room for the text."));
    const int count = layOut(copy, geometry, printer);

    QList<int> pages;
    const bool someOnly = printer->printRange() == QPrinter::PageRange;
    for (int number = 1; number <= count; ++number) {
        if (!someOnly || printer->pageRanges().contains(number))
            pages.append(number);
    }
    if (pages.isEmpty())
        return fail(
            count == 1
                ? tr("None of the chosen pages is in this topic, which has one page.")
                : tr("None of the chosen pages is in this topic, which has %1 pages.").arg(count));

    QPainter painter;
    if (!painter.begin(printer))
        return fail(
            tr("The printer \"%1\" could not start the print job.").arg(printerName(printer)));
    for (qsizetype i = 0; i < pages.size(); ++i) {
        if (i > 0 && !printer->newPage())
            return fail(
                tr("The printer \"%1\" could not start a new page.").arg(printerName(printer)));
        drawPage(painter, copy, geometry, title, pages[i], count);
    }
    painter.end();
    if (printer->printerState() == QPrinter::Error)
        return fail(tr("The print system reported an error while printing."));
    return true;
}

bool TopicPrintout::render(const QTextDocument *page, const QString &title, QPrinter *printer,
                           QString *error)
{
    if (!page || !printer) {
        if (error)
            *error = tr("There is no topic to print.");
        return false;
    }
    return renderCopy(*snapshot(page), title, printer, error);
}

void TopicPrintout::print(QWidget *parent, const QTextDocument *page, const QString &title)
{
    if (!page)
        return;
    // The same question the launcher's form printing asks: without a
    // printer the dialog could offer only a file.
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        showNoPrinter(parent);
        return;
    }
    const std::unique_ptr<QTextDocument> copy = snapshot(page);
    QPrinter printer(QPrinter::HighResolution);
    setUp(&printer, title);
    QPrintDialog dialog(&printer, parent);
    dialog.setOptions(QAbstractPrintDialog::PrintToFile | QAbstractPrintDialog::PrintPageRange |
                      QAbstractPrintDialog::PrintShowPageSize |
                      QAbstractPrintDialog::PrintCollateCopies);
    dialog.setMinMax(1, layOut(*copy, pageGeometry(*copy, &printer), &printer));
    if (dialog.exec() != QDialog::Accepted)
        return;
    QString error;
    bool printed;
    {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
        printed = renderCopy(*copy, title, &printer, &error);
    }
    if (!printed)
        showFailure(parent, error);
}

void TopicPrintout::preview(QWidget *parent, const QTextDocument *page, const QString &title)
{
    if (!page)
        return;
    const std::unique_ptr<QTextDocument> copy = snapshot(page);
    QPrinter printer(QPrinter::HighResolution);
    setUp(&printer, title);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("printPreview"));
    dialog.setWindowTitle(tr("Print Preview - %1").arg(title));
    // Large enough to read a whole page.
    if (const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen()) {
        const QSize room = screen->availableGeometry().size();
        dialog.resize(qMin(900, room.width() * 9 / 10), room.height() * 9 / 10);
    }
    // Called to draw the preview and again to print from it.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&copy, &title, &dialog](QPrinter *target) {
                         QString error;
                         if (!renderCopy(*copy, title, target, &error))
                             showFailure(&dialog, error);
                     });
    dialog.exec();
}
