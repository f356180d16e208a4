#pragma once

#include <QCache>
#include <QHash>
#include <QPixmap>
#include <QTextBrowser>

class CopyCodeButtons;
class HelpDocument;

// The page: the topic view, over the help document.
//
// The text pane. It reads qthelp: pages and pictures from the open help
// document, and shows the viewer's own messages as pages too, so that Back
// leads from a message to the topic before it.
//
// The page is a light sheet whatever the desktop's colours: the help files'
// pages are written for dark text on white, and a dark palette under them
// would leave their coloured headings unreadable.
//
// Code is copied as plain text a program can use, whether from a code
// block's Copy button (CopyCodeButtons) or from a selection: no
// non-breaking spaces or soft hyphens, tabs and leading blanks kept.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    static constexpr QLatin1StringView kMessageScheme{"hexlore-message"};

    explicit HelpBrowser(HelpDocument *document, QWidget *parent = nullptr);

    // Shows a page of the help file.
    void showPage(const QUrl &url);
    // Shows html (which must carry a <title>) as a page of its own.
    void showMessage(const QString &html);
    // The next page shown belongs to another help file: forget the pages,
    // pictures and history of the previous one. A new edition of a file uses
    // the same addresses for other content.
    void startNewDocument()
    {
        m_newDocument = true;
        m_pictures.clear();
    }

    QVariant loadResource(int type, const QUrl &name) override;

    // Text and pictures at this size, in per cent; the reader keeps the
    // place on the page.
    void setZoom(int percent);
    int zoom() const { return m_zoom; }

    // The Copy buttons over the page's code blocks.
    CopyCodeButtons *copyButtons() const { return m_copyButtons; }

Q_SIGNALS:
    // Ctrl and the wheel: steps up (positive) or down.
    void zoomRequested(int steps);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;
    QMimeData *createMimeDataFromSelection() const override;

private:
    void applySheetPalette();
    void scalePictureSizes();
    QImage scaledForZoom(QImage image) const;
    QString pictureKey(const QUrl &name) const;
    QPixmap picture(const QUrl &name, const QByteArray &data);

    void go(const QUrl &url, QTextDocument::ResourceType type);

    HelpDocument *m_document;
    CopyCodeButtons *m_copyButtons;
    bool m_reloading = false;
    bool m_newDocument = false;
    QHash<QUrl, QString> m_messages;
    int m_messageCount = 0;
    int m_zoom = 100;
    qreal m_basePointSize = 0;
    int m_wheelRemainder = 0;
    bool m_settingPalette = false;
    // Pictures decoded at a zoom and screen scale, kept across pages: most
    // pages of an issue share its masthead and rules, and decoding them
    // again is the larger part of turning a page. Cost in KiB.
    QCache<QString, QPixmap> m_pictures{32 * 1024};
};
