#pragma once

#include <QPointer>
#include <QSet>
#include <QString>

class QWidget;

// How the settings store's reports reach the reader of the viewer: a state
// file that cannot be read or written is worth knowing about, but not worth
// keeping the reader from the topic that was asked for. So each report shows
// once per run, in a message beside the window that does not block it. While
// the viewer closes, a message is shown before it goes, or it would be lost.
class ViewerNotices
{
public:
    // Installs itself as the program's message reporter; the messages go
    // beside window, under title.
    ViewerNotices(QWidget *window, const QString &title);
    ~ViewerNotices();
    ViewerNotices(const ViewerNotices &) = delete;
    ViewerNotices &operator=(const ViewerNotices &) = delete;

    // From now on a message waits for the reader: the window is going.
    void setClosing() { m_closing = true; }

private:
    void report(const QString &text, bool critical);

    QPointer<QWidget> m_window;
    QString m_title;
    QSet<QString> m_shown;
    bool m_closing = false;
};
