// Printing a topic of the sample help file as the viewer shows it: printed
// into PDF files and read back with poppler's tools, as text, words with
// their places, pictures and pixels.
#include "page/HelpBrowser.h"
#include "document/HelpDocument.h"
#include "printing/TopicPrinter.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <memory>

namespace {

const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);
// The printer's margins in the tests, in PDF points.
constexpr qreal kMarginMm = 20;
constexpr qreal kMarginPoints = kMarginMm / 25.4 * 72;

QString tool(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qWarning() << program << arguments << process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput());
}

int pageCount(const QString &pdf)
{
    const auto match = QRegularExpression(QStringLiteral("^Pages:\\s+(\\d+)$"),
                                          QRegularExpression::MultilineOption)
                           .match(tool(QStringLiteral("pdfinfo"), {pdf}));
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

// The text of one page (1-based), in reading order.
QString pageText(const QString &pdf, int page)
{
    const QString number = QString::number(page);
    // Compatibility forms: the PDF may draw "fi" as one ligature glyph.
    return tool(QStringLiteral("pdftotext"), {QStringLiteral("-f"), number, QStringLiteral("-l"),
                                              number, pdf, QStringLiteral("-")})
        .normalized(QString::NormalizationForm_KC);
}

// One row per picture in the file, as "pdfimages -list" gives it; its
// columns: page, number, type, width, height, colour, components, bits,
// encoding, interpolated, object, generation, x-ppi, y-ppi, ...
QList<QStringList> pictureRows(const QString &pdf)
{
    const QStringList lines = tool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                  .split(u'\n', Qt::SkipEmptyParts);
    QList<QStringList> rows;
    // Two lines of heading first.
    for (const QString &line : lines.mid(2))
        rows.append(line.simplified().split(u' '));
    return rows;
}

// "width x height" in pixels of each picture in the file.
QStringList pictureSizes(const QString &pdf)
{
    QStringList sizes;
    for (const QStringList &columns : pictureRows(pdf)) {
        if (columns.size() > 4)
            sizes.append(columns[3] + u'x' + columns[4]);
    }
    return sizes;
}

// Each picture's size on paper in inches, "width x height".
QStringList pictureInches(const QString &pdf)
{
    QStringList sizes;
    for (const QStringList &columns : pictureRows(pdf)) {
        if (columns.size() > 13)
            sizes.append(QStringLiteral("%1x%2")
                             .arg(columns[3].toDouble() / columns[12].toDouble(), 0, 'f', 2)
                             .arg(columns[4].toDouble() / columns[13].toDouble(), 0, 'f', 2));
    }
    return sizes;
}

struct Word {
    int page;
    QString text;
    QRectF box; // PDF points from the page's top left
};

struct Layout {
    QSizeF paper;
    QList<Word> words;
};

Layout words(const QString &pdf)
{
    Layout layout;
    const QString html =
        tool(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    static const QRegularExpression pageTag(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">"));
    static const QRegularExpression wordTag(QStringLiteral(
        "<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">"
        "([^<]*)</word>"));
    int page = 0;
    for (const QString &line : html.split(u'\n')) {
        if (const auto match = pageTag.match(line); match.hasMatch()) {
            ++page;
            layout.paper = QSizeF(match.captured(1).toDouble(), match.captured(2).toDouble());
        } else if (const auto word = wordTag.match(line); word.hasMatch()) {
            const QPointF topLeft(word.captured(1).toDouble(), word.captured(2).toDouble());
            const QPointF bottomRight(word.captured(3).toDouble(), word.captured(4).toDouble());
            layout.words.append({page, word.captured(5), QRectF(topLeft, bottomRight)});
        }
    }
    return layout;
}

} // namespace

class TopicPrinterTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void topicOnPaper_data();
    void topicOnPaper();
    void pagesBreakBetweenLines();
    void chosenPagesOnly();
    void zoomStaysOffPaper();
    void darkColoursStayOffPaper();
    void printerThatCannotStart();
    void previewShowsThePages();

private:
    // Shows the topic with that context number in the browser.
    void show(int context);
    // Prints the browser's page into a new PDF file; its path.
    QString printToPdf(QPrinter *printer = nullptr);
    void setUpPdf(QPrinter &printer, const QString &file);

    QTemporaryDir m_files;
    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<HelpBrowser> m_browser;
    int m_pdfs = 0;
};

void TopicPrinterTest::initTestCase()
{
    QVERIFY(QFile::exists(kSample));
    for (const char *program : {"pdftotext", "pdfinfo", "pdfimages", "pdftoppm"})
        QVERIFY2(!QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty(), program);
    m_document = std::make_unique<HelpDocument>(
        QStandardPaths::writableLocation(QStandardPaths::CacheLocation) +
        QStringLiteral("/collection.qhc"));
    QString reason;
    QVERIFY2(m_document->open(kSample, &reason), qPrintable(reason));
}

void TopicPrinterTest::init()
{
    m_browser = std::make_unique<HelpBrowser>(m_document.get());
    m_browser->resize(600, 400);
}

void TopicPrinterTest::show(int context)
{
    const QUrl url = m_document->topicUrl(context);
    QVERIFY(!url.isEmpty());
    m_browser->showPage(url);
    QVERIFY(!m_browser->documentTitle().isEmpty());
}

void TopicPrinterTest::setUpPdf(QPrinter &printer, const QString &file)
{
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    printer.setPageSize(QPageSize(QPageSize::A4));
    printer.setPageMargins(QMarginsF(kMarginMm, kMarginMm, kMarginMm, kMarginMm),
                           QPageLayout::Millimeter);
}

QString TopicPrinterTest::printToPdf(QPrinter *given)
{
    const QString file = m_files.filePath(QStringLiteral("topic-%1.pdf").arg(++m_pdfs));
    QPrinter own(QPrinter::HighResolution);
    QPrinter *printer = given ? given : &own;
    setUpPdf(*printer, file);
    QString error;
    if (!TopicPrinter::render(m_browser->document(), m_browser->documentTitle(), printer, &error)) {
        qWarning() << "render failed:" << error;
        return {};
    }
    return file;
}

void TopicPrinterTest::topicOnPaper_data()
{
    QTest::addColumn<int>("context");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("severalPages");
    QTest::addColumn<QStringList>("pictures");

    QTest::newRow("short topic") << 10 << "First Topic"
                                 << "First topic body." << false << QStringList();
    // The picture comes from the help file through the browser: a copy of
    // the page must bring it along, or Qt draws its picture for a missing one.
    QTest::newRow("topic with a picture") << 30 << "Pictures"
                                          << "A red picture from inside the help file:" << false
                                          << QStringList{QStringLiteral("40x30")};
    QTest::newRow("long topic") << 21 << "Long Topic"
                                << "Long topic body." << true << QStringList();
}

void TopicPrinterTest::topicOnPaper()
{
    QFETCH(int, context);
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, severalPages);
    QFETCH(QStringList, pictures);

    show(context);
    QCOMPARE(m_browser->documentTitle(), title);
    const QString pdf = printToPdf();
    QVERIFY(!pdf.isEmpty());

    const int pages = pageCount(pdf);
    QVERIFY2(severalPages ? pages >= 2 : pages == 1, qPrintable(QString::number(pages)));
    QVERIFY2(pageText(pdf, 1).contains(text), qPrintable(pageText(pdf, 1)));
    QCOMPARE(pictureSizes(pdf), pictures);

    // Every page: the title at its head, its number of all at its foot,
    // everything within the margins.
    const Layout layout = words(pdf);
    QCOMPARE(layout.paper.toSize(), QSize(595, 842)); // A4
    const QRectF inside =
        QRectF(QPointF(0, 0), layout.paper)
            .adjusted(kMarginPoints, kMarginPoints, -kMarginPoints, -kMarginPoints)
            .adjusted(-0.5, -0.5, 0.5, 0.5);
    for (int page = 1; page <= pages; ++page) {
        QList<Word> onPage;
        for (const Word &word : layout.words) {
            if (word.page == page)
                onPage.append(word);
        }
        QVERIFY(onPage.size() > 3);
        // The head's line above everything else, the foot's below.
        const auto top = std::min_element(onPage.begin(), onPage.end(), [](auto &a, auto &b) {
            return a.box.top() < b.box.top();
        });
        const auto bottom = std::max_element(onPage.begin(), onPage.end(), [](auto &a, auto &b) {
            return a.box.bottom() < b.box.bottom();
        });
        QString head, foot;
        for (const Word &word : onPage) {
            QVERIFY2(inside.contains(word.box), qPrintable(word.text));
            if (qAbs(word.box.top() - top->box.top()) < 1)
                head += (head.isEmpty() ? "" : " ") + word.text;
            else if (qAbs(word.box.bottom() - bottom->box.bottom()) < 1)
                foot += (foot.isEmpty() ? "" : " ") + word.text;
            else
                QVERIFY2(word.box.top() > top->box.bottom() &&
                             word.box.bottom() < bottom->box.top(),
                         qPrintable(word.text));
        }
        QCOMPARE(head, title);
        QCOMPARE(foot, QStringLiteral("Page %1 of %2").arg(page).arg(pages));
    }
}

void TopicPrinterTest::pagesBreakBetweenLines()
{
    show(21);
    const QString pdf = printToPdf();
    QVERIFY(!pdf.isEmpty());
    QString all;
    for (int page = 1; page <= pageCount(pdf); ++page)
        all += pageText(pdf, page);
    // Each filler paragraph whole and once: no line lost or repeated at a
    // page break.
    const QString plain = m_browser->toPlainText();
    int paragraphs = 0;
    for (int n = 1; plain.contains(QStringLiteral("Filler paragraph %1:").arg(n)); ++n) {
        QCOMPARE(all.count(QStringLiteral("Filler paragraph %1:").arg(n)), 1);
        ++paragraphs;
    }
    QVERIFY(paragraphs > 20);
    QCOMPARE(all.count(QStringLiteral("far below the first screen.")), paragraphs);
    QVERIFY(all.contains(QStringLiteral("Details body.")));
}

void TopicPrinterTest::chosenPagesOnly()
{
    show(21);
    const int pages = pageCount(printToPdf());
    QVERIFY(pages >= 2);

    QPrinter printer(QPrinter::HighResolution);
    printer.setPrintRange(QPrinter::PageRange);
    printer.setPageRanges(QPageRanges::fromString(QStringLiteral("2")));
    const QString pdf = printToPdf(&printer);
    QCOMPARE(pageCount(pdf), 1);
    QVERIFY(pageText(pdf, 1).contains(QStringLiteral("Page 2 of %1").arg(pages)));

    // Pages the topic does not have: nothing is printed, and the reader learns why.
    QPrinter beyond(QPrinter::HighResolution);
    setUpPdf(beyond, m_files.filePath(QStringLiteral("beyond.pdf")));
    beyond.setPrintRange(QPrinter::PageRange);
    beyond.setPageRanges(
        QPageRanges::fromString(QStringLiteral("%1-%2").arg(pages + 1).arg(pages + 3)));
    QString error;
    QVERIFY(
        !TopicPrinter::render(m_browser->document(), m_browser->documentTitle(), &beyond, &error));
    QVERIFY2(error.contains(QStringLiteral("which has %1 pages").arg(pages)), qPrintable(error));
}

void TopicPrinterTest::zoomStaysOffPaper()
{
    show(30);
    const QString usual = printToPdf();

    // Zoomed in as the viewer zooms: the default font and the sizes the
    // page gives its pictures grow together.
    QFont font = m_browser->font();
    font.setPointSizeF(font.pointSizeF() * 2.5);
    m_browser->setFont(font);
    QTextDocument *page = m_browser->document();
    for (QTextBlock block = page->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            QTextImageFormat image = it.fragment().charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            image.setWidth(image.width() * 2.5);
            image.setHeight(image.height() * 2.5);
            QTextCursor cursor(page);
            cursor.setPosition(it.fragment().position());
            cursor.setPosition(it.fragment().position() + it.fragment().length(),
                               QTextCursor::KeepAnchor);
            cursor.setCharFormat(image);
            break;
        }
    }
    const QString zoomed = printToPdf();

    QCOMPARE(pictureInches(zoomed), pictureInches(usual));
    QCOMPARE(pictureInches(usual), QStringList{QStringLiteral("0.42x0.31")}); // 40 x 30 at 96 dpi
    const auto height = [](const QString &pdf) {
        for (const Word &word : words(pdf).words) {
            if (word.text == u"picture")
                return word.box.height();
        }
        return 0.0;
    };
    QVERIFY(height(usual) > 0);
    QCOMPARE(qRound(height(zoomed) * 10), qRound(height(usual) * 10));
}

void TopicPrinterTest::darkColoursStayOffPaper()
{
    show(21);
    // A dark desktop palette with light text.
    const QPalette saved = QApplication::palette();
    QPalette dark = saved;
    dark.setColor(QPalette::Text, Qt::white);
    dark.setColor(QPalette::WindowText, Qt::white);
    dark.setColor(QPalette::Base, Qt::black);
    dark.setColor(QPalette::Window, Qt::black);
    QApplication::setPalette(dark);
    const QString pdf = printToPdf();
    QApplication::setPalette(saved);

    // The body text is dark on white paper, not light: the middle of the
    // first page, well away from the title and the page number, holds lines
    // of black text.
    const QString prefix = m_files.filePath(QStringLiteral("dark"));
    tool(QStringLiteral("pdftoppm"),
         {QStringLiteral("-gray"), QStringLiteral("-r"), QStringLiteral("100"),
          QStringLiteral("-singlefile"), pdf, prefix});
    const QImage image(prefix + QStringLiteral(".pgm"));
    QVERIFY(!image.isNull());
    int black = 0;
    for (int y = image.height() / 4; y < image.height() * 3 / 4; ++y) {
        for (int x = 0; x < image.width(); ++x)
            black += qGray(image.pixel(x, y)) < 64;
    }
    QVERIFY2(black > 1000, qPrintable(QString::number(black)));
}

void TopicPrinterTest::printerThatCannotStart()
{
    show(10);
    QPrinter printer(QPrinter::HighResolution);
    const QString file = m_files.filePath(QStringLiteral("no-such-folder/topic.pdf"));
    setUpPdf(printer, file);
    QString error;
    QVERIFY(
        !TopicPrinter::render(m_browser->document(), m_browser->documentTitle(), &printer, &error));
    QVERIFY2(error.contains(file), qPrintable(error));

    error.clear();
    QVERIFY(!TopicPrinter::render(nullptr, QStringLiteral("Nothing"), &printer, &error));
    QVERIFY(!error.isEmpty());
}

void TopicPrinterTest::previewShowsThePages()
{
    show(21);
    const int pages = pageCount(printToPdf());
    int shown = -1;
    QString windowTitle;
    // The preview is modal: look at it from inside its event loop.
    QTimer::singleShot(0, this, [&] {
        QTRY_VERIFY_WITH_TIMEOUT(QApplication::activeModalWidget(), 20000);
        auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        windowTitle = dialog->windowTitle();
        if (auto *widget = dialog->findChild<QPrintPreviewWidget *>()) {
            QTRY_VERIFY_WITH_TIMEOUT(widget->pageCount() > 0, 20000);
            shown = widget->pageCount();
        }
        dialog->reject();
    });
    TopicPrinter::preview(m_browser.get(), m_browser->document(), m_browser->documentTitle());
    QCOMPARE(windowTitle, QStringLiteral("Print Preview - Long Topic"));
    // The preview's printer may have another paper size than A4, so it may
    // need a page more or less.
    QVERIFY2(qAbs(shown - pages) <= 1 && shown >= 2, qPrintable(QString::number(shown)));
}

HEXLORE_TEST_MAIN(TopicPrinterTest)
#include "tst_TopicPrinter.moc"
