#include "HelpBrowser.h"

#include "HelpDocument.h"
#include "png/PngImage.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <utility>

HelpBrowser::HelpBrowser(HelpDocument *document, QWidget *parent)
    : QTextBrowser(parent)
    , m_document(document)
{
    setObjectName(QStringLiteral("topicBrowser"));
    // The window decides where a link leads: into the help file, to the
    // desktop's browser, or to a message about a broken link.
    setOpenLinks(false);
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
        const QByteArray data = m_document->data(name.adjusted(QUrl::RemoveFragment));
        if (data.isEmpty())
            return {};
        if (type == QTextDocument::ImageResource) {
            // Decoded by the reader its name calls for: handing the bytes to
            // the document would ask every image plugin to look at them first.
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
            if (!image.isNull())
                return image;
        }
        return data;
    }
    // Nothing outside the help file is loaded into the pane: a page must not
    // pull local files or network resources in.
    return {};
}
