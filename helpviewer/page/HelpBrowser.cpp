#include "page/HelpBrowser.h"

#include "document/HelpDocument.h"
#include "page/CodeBlock.h"
#include "page/CopyCodeButtons.h"
#include "png/PngImage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QMimeData>
#include <QPixmap>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocumentFragment>
#include <QWheelEvent>
#include <utility>

HelpBrowser::HelpBrowser(HelpDocument *document, QWidget *parent)
    : QTextBrowser(parent)
    , m_document(document)
    , m_copyButtons(new CopyCodeButtons(this))
{
    setObjectName(QStringLiteral("topicBrowser"));
    // The window decides where a link leads: into the help file, to the
    // desktop's browser, or to a message about a broken link.
    setOpenLinks(false);
    // Pictures are resized in the document on zoom; nothing to undo there.
    this->document()->setUndoRedoEnabled(false);
    m_basePointSize = font().pointSizeF();
    applySheetPalette();
}

void HelpBrowser::applySheetPalette()
{
    // Only the sheet's own roles: the frame and scroll bars stay the desktop's.
    QPalette sheet = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        sheet.setColor(group, QPalette::Base, Qt::white);
        sheet.setColor(group, QPalette::Text, Qt::black);
        sheet.setColor(group, QPalette::Link, QColor(0x00, 0x33, 0x99));
        sheet.setColor(group, QPalette::LinkVisited, QColor(0x55, 0x1a, 0x8b));
        sheet.setColor(group, QPalette::Highlight, QColor(0x30, 0x8c, 0xc6));
        sheet.setColor(group, QPalette::HighlightedText, Qt::white);
    }
    // Links take their colour from the application's palette when a page is
    // read, not from this one.
    document()->setDefaultStyleSheet(QStringLiteral("a { color: #003399; }"));
    m_settingPalette = true;
    setPalette(sheet);
    m_settingPalette = false;
}

void HelpBrowser::changeEvent(QEvent *event)
{
    // A desktop that switches theme while the viewer runs: the sheet stays.
    if (event->type() == QEvent::PaletteChange && !m_settingPalette)
        applySheetPalette();
    QTextBrowser::changeEvent(event);
}

void HelpBrowser::setZoom(int percent)
{
    if (percent == m_zoom)
        return;
    m_zoom = percent;
    // The first character at the top of the view stays where it is.
    QTextCursor top = cursorForPosition(QPoint(0, 0));
    const int topPosition = top.position();
    const int offset = cursorRect(top).top();
    QFont zoomed = font();
    zoomed.setPointSizeF(m_basePointSize * m_zoom / 100.0);
    setFont(zoomed);
    // Pictures are read again at the new size: a picture scaled from its
    // original stays sharp, one stretched by the painter would not.
    if (!source().isEmpty()) {
        m_reloading = true;
        reload();
        m_reloading = false;
        QTextCursor cursor(document());
        cursor.setPosition(qMin(topPosition, document()->characterCount() - 1));
        verticalScrollBar()->setValue(verticalScrollBar()->value() + cursorRect(cursor).top()
                                      - offset);
    }
}

void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    QTextBrowser::doSetSource(name, type);
    scalePictureSizes();
    m_copyButtons->pageLoaded(m_reloading);
}

QMimeData *HelpBrowser::createMimeDataFromSelection() const
{
    // The rich text as the page has it; the plain text as a program reads
    // it, the same as a code block's Copy button gives.
    const QTextDocumentFragment selection = textCursor().selection();
    auto *data = new QMimeData;
    data->setHtml(selection.toHtml());
    data->setText(CodeBlock::plainText(selection.toPlainText()));
    return data;
}

void HelpBrowser::scalePictureSizes()
{
    if (m_zoom == 100)
        return;
    // A page gives its pictures' sizes in the HTML; those grow with the
    // zoom like the text. The size the page gave is kept beside.
    constexpr int kGivenWidth = QTextFormat::UserProperty;
    constexpr int kGivenHeight = QTextFormat::UserProperty + 1;
    QList<std::pair<QTextCursor, QTextImageFormat>> changes;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            QTextImageFormat image = fragment.charFormat().toImageFormat();
            if (!image.isValid())
                continue;
            bool changed = false;
            for (const auto &[given, size] : {std::pair{kGivenWidth, int(QTextFormat::ImageWidth)},
                                              std::pair{kGivenHeight, int(QTextFormat::ImageHeight)}}) {
                if (!image.hasProperty(size))
                    continue;
                if (!image.hasProperty(given))
                    image.setProperty(given, image.doubleProperty(size));
                image.setProperty(size, image.doubleProperty(given) * m_zoom / 100.0);
                changed = true;
            }
            if (!changed)
                continue;
            QTextCursor cursor(document());
            cursor.setPosition(fragment.position());
            cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
            changes.append({cursor, image});
        }
    }
    for (auto &[cursor, image] : changes)
        cursor.setCharFormat(image);
}

void HelpBrowser::wheelEvent(QWheelEvent *event)
{
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QTextBrowser::wheelEvent(event);
        return;
    }
    // Whole notches only; a touchpad's small deltas add up to one.
    m_wheelRemainder += event->angleDelta().y();
    const int steps = m_wheelRemainder / QWheelEvent::DefaultDeltasPerStep;
    m_wheelRemainder -= steps * QWheelEvent::DefaultDeltasPerStep;
    if (steps != 0)
        Q_EMIT zoomRequested(steps);
    event->accept();
}

QString HelpBrowser::pictureKey(const QUrl &name) const
{
    return name.toString(QUrl::RemoveFragment) + QLatin1Char(' ') + QString::number(m_zoom) +
           QLatin1Char(' ') + QString::number(devicePixelRatioF());
}

QPixmap HelpBrowser::picture(const QUrl &name, const QByteArray &data)
{
    // Decoded by the reader its name calls for: handing the bytes to the
    // document would ask every image plugin to look at them first.
    const QByteArray suffix = QFileInfo(name.path()).suffix().toLower().toLatin1();
    QImage image;
    if (suffix == "png") {
        image = hexlore::DecodePng(data);
    } else {
        QBuffer buffer;
        buffer.setData(data);
        QImageReader reader(&buffer, suffix);
        reader.setAutoDetectImageFormat(false);
        image = reader.read();
    }
    if (image.isNull())
        return {};
    // A pixmap, so the document draws the very pixels decoded here: an image
    // would be copied on its way to the screen.
    auto *pixmap = new QPixmap(QPixmap::fromImage(scaledForZoom(std::move(image))));
    const QPixmap result = *pixmap;
    const qsizetype cost = qMax<qsizetype>(1, qsizetype(pixmap->width()) * pixmap->height() *
                                                  pixmap->depth() / 8 / 1024);
    // One too large to keep is shown all the same.
    m_pictures.insert(pictureKey(name), pixmap, cost);
    return result;
}

QImage HelpBrowser::scaledForZoom(QImage image) const
{
    const qreal ratio = devicePixelRatioF();
    if (m_zoom == 100)
        return image;
    // As many pixels as the screen shows at this zoom, drawn one to one.
    const QSize target = (QSizeF(image.size()) * (m_zoom / 100.0) * ratio).toSize();
    QImage scaled = image.scaled(target.expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                 Qt::SmoothTransformation);
    scaled.setDevicePixelRatio(ratio);
    return scaled;
}

void HelpBrowser::showMessage(const QString &html)
{
    // Each message gets its own address so the history can return to it.
    QUrl url;
    url.setScheme(QString(kMessageScheme));
    url.setPath(QString::number(++m_messageCount));
    m_messages.insert(url, html);
    go(url, QTextDocument::HtmlResource);
}

void HelpBrowser::showPage(const QUrl &url)
{
    go(url, QTextDocument::UnknownResource);
}

void HelpBrowser::go(const QUrl &url, QTextDocument::ResourceType type)
{
    if (!std::exchange(m_newDocument, false)) {
        setSource(url, type);
        return;
    }
    const bool samePage = url.adjusted(QUrl::RemoveFragment) == source().adjusted(QUrl::RemoveFragment);
    setSource(url, type);
    // setSource() only scrolls when the address is unchanged; loading a page
    // also drops the pictures cached for the previous one.
    if (samePage)
        reload();
    clearHistory();
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    if (name.scheme() == kMessageScheme)
        return m_messages.value(name.adjusted(QUrl::RemoveFragment));
    if (name.scheme() == u"qthelp") {
        // A picture decoded before is not even read from the file again.
        if (type == QTextDocument::ImageResource) {
            if (const QPixmap *kept = m_pictures.object(pictureKey(name)))
                return *kept;
        }
        const QByteArray data = m_document->data(name.adjusted(QUrl::RemoveFragment));
        if (data.isEmpty())
            return {};
        if (type == QTextDocument::ImageResource) {
            const QPixmap pixmap = picture(name, data);
            if (!pixmap.isNull())
                return pixmap;
        }
        return data;
    }
    // Nothing outside the help file is loaded into the pane: a page must not
    // pull local files or network resources in.
    return {};
}
