#pragma once

#include <QHash>
#include <QTextBrowser>

class HelpDocument;

// The text pane. It reads qthelp: pages and pictures from the open help
// document, and shows the viewer's own messages as pages too, so that Back
// leads from a message to the topic before it.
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
    void startNewDocument() { m_newDocument = true; }

    QVariant loadResource(int type, const QUrl &name) override;

private:
    void go(const QUrl &url, QTextDocument::ResourceType type);

    HelpDocument *m_document;
    bool m_newDocument = false;
    QHash<QUrl, QString> m_messages;
    int m_messageCount = 0;
};
