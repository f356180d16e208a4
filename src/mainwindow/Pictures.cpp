/*
 * Decodes PNG pictures from resources or plain files, with a one-time store for those decoded
 * ahead. PrefetchPng files each picture under the name pickedFor chooses; LoadPng chooses the same
 * way, so ReadPng finds it there and hands it over. Other names are decoded on the spot.
 */
#include "mainwindow/Pictures.h"

#include "png/PngImage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResource>

namespace hexlore {

namespace {

QImage decodeFile(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char(':')))
        return DecodePng(QResource(fileName).uncompressedData());
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? DecodePng(file.readAll()) : QImage();
}

// Pictures read ahead and not yet taken.
struct Prefetch
{
    QStringList names;
    // images[i] belongs to names[i]; a taken entry stays as an empty name and a null image, so
    // positions do not shift.
    QList<QImage> images;
    bool done = false;
};

Prefetch &prefetch()
{
    static Prefetch state;
    return state;
}

// The file name and pixel ratio LoadPng uses for this screen.
std::pair<QString, qreal> pickedFor(const QString &fileName)
{
    if (qApp && qApp->devicePixelRatio() > 1.0) {
        QString large = fileName;
        large.insert(large.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
        if (QFileInfo::exists(large))
            return {large, 2.0};
    }
    return {fileName, 1.0};
}

} // namespace

QImage ReadPng(const QString &fileName)
{
    Prefetch &state = prefetch();
    const qsizetype at = state.names.indexOf(fileName);
    if (at < 0)
        return decodeFile(fileName);
    // Taken, not copied: the pixmap made of it then needs no copy of its own.
    state.names[at].clear();
    return std::exchange(state.images[at], QImage());
}

void PrefetchPng(const QStringList &fileNames)
{
    Prefetch &state = prefetch();
    // Set before any decoding, so a second call returns at once even if the first list was empty.
    if (std::exchange(state.done, true))
        return;
    for (const QString &name : fileNames) {
        state.names.append(pickedFor(name).first);
        state.images.append(decodeFile(state.names.last()));
    }
}

namespace {

QPixmap readPng(const QString &fileName, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(ReadPng(fileName), Qt::NoFormatConversion);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

} // namespace

QPixmap LoadPng(const QString &fileName)
{
    const auto [name, ratio] = pickedFor(fileName);
    return readPng(name, ratio);
}

QIcon PngIcon(const QString &base)
{
    QIcon icon;
    // Both get ratio 1.0, so the icon holds them as two pixel sizes instead of one size at two
    // densities.
    icon.addPixmap(readPng(base + QStringLiteral(".png"), 1.0));
    icon.addPixmap(readPng(base + QStringLiteral("@2x.png"), 1.0));
    return icon;
}

} // namespace hexlore
