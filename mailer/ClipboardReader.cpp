#include "ClipboardReader.h"

#include "FocusWindow.h"

#include <QClipboard>
#include <QEventLoop>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

namespace hexlore::mailer {

namespace {

// How long a Wayland compositor may take to give our window the focus.
constexpr int kFocusTimeoutMs = 5000;
// Reads of an offered text that came back empty before giving up.
constexpr int kReadAttempts = 3;

bool onWayland()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

// Until the compositor has told us what the clipboard holds (or nothing).
void waitForWaylandOffer(QClipboard *clipboard)
{
    FocusWindow window;
    QEventLoop loop;
    QObject::connect(clipboard, &QClipboard::dataChanged, &loop, &QEventLoop::quit);
    QTimer::singleShot(kFocusTimeoutMs, &loop, &QEventLoop::quit);
    window.show();
    loop.exec();
}

} // namespace

QString ReadClipboardText()
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (onWayland())
        waitForWaylandOffer(clipboard);
    QString text;
    for (int attempt = 0; attempt < kReadAttempts && text.isEmpty(); ++attempt) {
        const QMimeData *data = clipboard->mimeData(QClipboard::Clipboard);
        // Nothing offered at all: asking again changes nothing.
        if (!data || data->formats().isEmpty())
            break;
        text = data->text();
    }
    return text;
}

} // namespace hexlore::mailer
