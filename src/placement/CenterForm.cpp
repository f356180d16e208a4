#include "placement/CenterForm.h"

#include "core/Conversions.h"
#include "core/Twips.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace hexlore {

namespace {
int centredOffset(int screenTwips, int formTwips)
{
    const float difference = float(screenTwips) - float(formTwips);
    const auto rounded = static_cast<qint32>(RoundHalfEven(double(difference)));
    return rounded / 2;
}
} // namespace

QPoint CenteredPosition(QSize screenTwips, QSize formTwips)
{
    return {centredOffset(screenTwips.width(), formTwips.width()),
            centredOffset(screenTwips.height(), formTwips.height())};
}

void CenterForm(QWidget &frm)
{
    if (frm.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))
        return;
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->geometry();
    // The outer size once the window manager has framed it, the client size
    // before. Asked of the native window: the widget keeps the frame's size
    // from whenever it first asked, which may be before the frame existed.
    QWindow *window = frm.isVisible() ? frm.windowHandle() : nullptr;
    const QSize outer = window ? window->frameGeometry().size() : frm.size();
    const QSize screenTwips(qRound(PixelsToTwips(area.width())), qRound(PixelsToTwips(area.height())));
    const QSize formTwips(qRound(PixelsToTwips(outer.width())), qRound(PixelsToTwips(outer.height())));
    const QPoint at = CenteredPosition(screenTwips, formTwips);
    const QPoint topLeft = area.topLeft() + QPoint(TwipsToPixels(at.x()), TwipsToPixels(at.y()));
    if (window)
        window->setFramePosition(topLeft);
    else
        frm.move(topLeft);
}

} // namespace hexlore
