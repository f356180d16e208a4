#include "placement/HXLRFormClass.h"

#include "core/Conversions.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "core/Twips.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QVariant>
#include <QWidget>
#include <QWindow>

namespace hexlore {

namespace {

QString tagOf(const QWidget &form)
{
    return form.property("Tag").toString();
}

const QLatin1StringView kLeft{" Left"}, kTop{" Top"}, kWidth{" Width"}, kHeight{" Height"};

} // namespace

HXLRFormClass::HXLRFormClass() : AppTitle(QCoreApplication::applicationName()) {}

HXLRFormClass &gPlacement()
{
    static HXLRFormClass instance;
    return instance;
}

namespace {
// Wayland does not tell a program where its windows are, nor let it place them.
bool platformPlacesWindows()
{
    return QGuiApplication::platformName() != QLatin1String("wayland");
}

// Where the window's frame is. QWidget::pos() keeps the frame's size from
// when it first asked; a window placed by its client area that asked before
// the window manager framed it would report the client area's position. The
// native window asks the window manager itself.
QPoint outerPosition(const QWidget &form)
{
    if (const QWindow *window = form.windowHandle())
        return window->framePosition();
    return form.pos();
}

} // namespace

bool IsOnSomeScreen(const QRect &pixels)
{
    const auto screens = QGuiApplication::screens();
    for (const QScreen *screen : screens) {
        if (screen->geometry().intersects(pixels))
            return true;
    }
    return false;
}

std::optional<QRect> HXLRFormClass::StoredPlacement(const QString &caption) const
{
    const QString section = keys::kSectionWindowMetrics;
    std::optional<qint16> values[4];
    const QLatin1StringView suffixes[4] = {kLeft, kTop, kWidth, kHeight};
    for (int i = 0; i < 4; ++i)
        values[i] = WindowMetric(GetSetting(AppTitle, section, caption + suffixes[i]));
    // A value that does not fit 16 bits counts as absent, like a missing one.
    for (const auto &v : values) {
        if (!v)
            return std::nullopt;
    }
    if (*values[2] == 0 || *values[3] == 0)
        return std::nullopt;
    return QRect(*values[0], *values[1], *values[2], *values[3]);
}

void HXLRFormClass::LoadWindowPosition(QWidget &frmIn)
{
    const QString tag = tagOf(frmIn);
    if (tag == QLatin1String("W") || tag == QLatin1String("E"))
        return;
    const std::optional<QRect> twips = StoredPlacement(frmIn.windowTitle());
    if (!twips)
        return;
    const QRect pixels(TwipsToPixels(twips->left()), TwipsToPixels(twips->top()),
                       TwipsToPixels(twips->width()), TwipsToPixels(twips->height()));
    // A place on a monitor that is gone would leave a window without a taskbar
    // entry out of reach; the designed place is better then. Where the
    // platform does not let a program place its windows, the size still counts.
    const bool canPlace = platformPlacesWindows();
    if (canPlace && IsOnSomeScreen(pixels))
        frmIn.move(pixels.topLeft());
    else if (canPlace)
        return;
    frmIn.resize(pixels.size());
}

void HXLRFormClass::SaveWindowPosition(QWidget &frmIn)
{
    if (frmIn.isMinimized() || tagOf(frmIn) == QLatin1String("W"))
        return;
    const QString key = frmIn.windowTitle();
    const QString section = keys::kSectionWindowMetrics;
    const QPoint pos = outerPosition(frmIn);
    const QSize size = frmIn.size();
    QList<QPair<QString, QString>> values;
    // Where the position is unknown, the one stored from elsewhere stays.
    if (platformPlacesWindows()) {
        values.append({key + kLeft, MetricText(float(PixelsToTwips(pos.x())))});
        values.append({key + kTop, MetricText(float(PixelsToTwips(pos.y())))});
    }
    values.append({key + kWidth, MetricText(float(PixelsToTwips(size.width())))});
    values.append({key + kHeight, MetricText(float(PixelsToTwips(size.height())))});
    // One write: an end at any moment leaves the old placement or the new one.
    SaveSettings(AppTitle, section, values);
}

} // namespace hexlore
