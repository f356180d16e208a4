#include "mainwindow/Pictures.h"

#include "png/PngImage.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResource>

namespace hexlore {

QImage ReadPng(const QString &fileName)
{
    if (fileName.startsWith(QLatin1Char(':')))
        return DecodePng(QResource(fileName).uncompressedData());
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? DecodePng(file.readAll()) : QImage();
}

namespace {

QPixmap readPng(const QString &fileName, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(ReadPng(fileName), Qt::NoFormatConversion);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QString doubleSizeName(const QString &fileName)
{
    QString name = fileName;
    return name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
}
} // namespace

QPixmap LoadPng(const QString &fileName)
{
    if (qApp && qApp->devicePixelRatio() > 1.0) {
        const QString large = doubleSizeName(fileName);
        if (QFileInfo::exists(large))
            return readPng(large, 2.0);
    }
    return readPng(fileName, 1.0);
}

QIcon PngIcon(const QString &base)
{
    QIcon icon;
    icon.addPixmap(readPng(base + QStringLiteral(".png"), 1.0));
    icon.addPixmap(readPng(base + QStringLiteral("@2x.png"), 1.0));
    return icon;
}

} // namespace hexlore
