/*
 * Turns the window's state, the zoom and the last topic into text settings and back, through free
 * functions that keep nothing between calls. Window and zoom numbers are read through number(),
 * which gives none for text that is no sensible integer, so loadWindow() can drop one part and
 * keep the rest. saveWindow() gathers its values into one SaveSettings() call; zoom and last topic
 * are written as single keys. Loading and saving share the key strings, so changing one loses
 * sight of what is already stored under it.
 */
#include "store/ViewerSettings.h"

#include "store/ViewerKeys.h"
#include "settings/SettingsStore.h"

#include <QStringList>

namespace viewersettings {

namespace {

using namespace hexlore::viewerkeys;

const QString kLeft = QStringLiteral("Left");
const QString kTop = QStringLiteral("Top");
const QString kWidth = QStringLiteral("Width");
const QString kHeight = QStringLiteral("Height");
const QString kMaximized = QStringLiteral("Maximized");
const QString kSplit = QStringLiteral("Split");
const QString kPane = QStringLiteral("Pane");
const QString kZoom = QStringLiteral("Zoom");

// Far beyond any desktop, yet small enough that sums stay in an int.
constexpr int kLimit = 1 << 20;

// The whole text must be an integer: " 80 " is trimmed and gives 80, while "80px" or an empty
// value gives none. The limit, 1048576 either way, is itself still accepted.
std::optional<int> number(const QString &section, const QString &key)
{
    bool ok = false;
    const int value = hexlore::GetSetting(QString(kApp), section, key).trimmed().toInt(&ok);
    if (!ok || value < -kLimit || value > kLimit)
        return std::nullopt;
    return value;
}

} // namespace

WindowState loadWindow()
{
    const QString window(kSectionWindow);
    WindowState state;
    const auto left = number(window, kLeft);
    const auto top = number(window, kTop);
    // Both or neither: a lone coordinate says nothing about where the window was. Negative ones
    // pass, as a screen left of the main one has them.
    if (left && top)
        state.position = QPoint(*left, *top);
    const auto width = number(window, kWidth);
    const auto height = number(window, kHeight);
    if (width && height && *width > 0 && *height > 0)
        state.size = QSize(*width, *height);
    // Just 1 means maximized; a missing or unreadable value, or another number, does not.
    state.maximized = number(window, kMaximized).value_or(0) == 1;
    const QStringList parts =
            hexlore::GetSetting(QString(kApp), window, kSplit).split(u' ', Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        bool ok = false;
        const int size = part.toInt(&ok);
        if (!ok || size < 0 || size > kLimit) {
            // One bad part drops the whole list: "300 x 500" gives an empty list and not 300
            // alone, since a width means nothing without its neighbours.
            state.split.clear();
            break;
        }
        state.split.append(size);
    }
    state.pane = hexlore::GetSetting(QString(kApp), window, kPane);
    return state;
}

void saveWindow(const WindowState &state)
{
    QList<QPair<QString, QString>> values;
    if (state.position) {
        values.append({kLeft, QString::number(state.position->x())});
        values.append({kTop, QString::number(state.position->y())});
    }
    if (state.size) {
        values.append({kWidth, QString::number(state.size->width())});
        values.append({kHeight, QString::number(state.size->height())});
    }
    values.append({kMaximized, state.maximized ? QStringLiteral("1") : QStringLiteral("0")});
    QStringList split;
    for (int size : state.split)
        split.append(QString::number(size));
    // Blanks, not commas: the store would read "a, b" back as a list.
    values.append({kSplit, split.join(u' ')});
    values.append({kPane, state.pane});
    hexlore::SaveSettings(QString(kApp), QString(kSectionWindow), values);
}

std::optional<int> loadZoom()
{
    return number(QString(kSectionWindow), kZoom);
}

void saveZoom(int percent)
{
    hexlore::SaveSetting(QString(kApp), QString(kSectionWindow), kZoom, QString::number(percent));
}

QString lastTopic(const QString &ns)
{
    if (ns.isEmpty())
        return {};
    return hexlore::GetSetting(QString(kApp), QString(kSectionLastTopics), ns);
}

void saveLastTopic(const QString &ns, const QString &path)
{
    if (ns.isEmpty() || path.isEmpty())
        return;
    // Unchanged: no write, so closing the viewer costs nothing.
    if (lastTopic(ns) == path)
        return;
    hexlore::SaveSetting(QString(kApp), QString(kSectionLastTopics), ns, path);
}

} // namespace viewersettings
