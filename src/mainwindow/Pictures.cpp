#include "mainwindow/Pictures.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QResource>

#ifdef HEXLORE_HAVE_LIBPNG
#include <png.h>
#else
#include <QImageReader>
#endif

namespace hexlore {

namespace {

#ifdef HEXLORE_HAVE_LIBPNG
// libpng's simplified reader straight into a QImage. QImageReader, even when
// told the format, first lists every image plugin on the system before it
// picks its own PNG handler; this does none of that.
QImage decodeWithLibpng(const QByteArray &data)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.constData(), size_t(data.size())))
        return {};
    // QImage's 32-bit formats hold 0xAARRGGBB words in the machine's byte
    // order; libpng fills the alpha byte of an opaque picture with 0xff.
    const bool opaque = (image.format & PNG_FORMAT_FLAG_ALPHA) == 0;
    image.format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? PNG_FORMAT_BGRA : PNG_FORMAT_ARGB;
    QImage decoded(int(image.width), int(image.height),
                   opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32);
    if (decoded.isNull()
        || !png_image_finish_read(&image, nullptr, decoded.bits(), png_int_32(decoded.bytesPerLine()),
                                  nullptr)) {
        png_image_free(&image);
        return {};
    }
    // Premultiplied in place, the form a pixmap keeps: no second copy.
    if (!opaque)
        decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    return decoded;
}
#endif

QImage decode(const QString &fileName)
{
#ifdef HEXLORE_HAVE_LIBPNG
    QByteArray data;
    if (fileName.startsWith(QLatin1Char(':'))) {
        data = QResource(fileName).uncompressedData();
    } else {
        QFile file(fileName);
        if (file.open(QIODevice::ReadOnly))
            data = file.readAll();
    }
    return decodeWithLibpng(data);
#else
    QImageReader reader(fileName, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
#endif
}

QPixmap readPng(const QString &fileName, qreal ratio)
{
    QPixmap pixmap = QPixmap::fromImage(decode(fileName), Qt::NoFormatConversion);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QString doubleSizeName(const QString &fileName)
{
    QString name = fileName;
    return name.insert(name.lastIndexOf(QLatin1Char('.')), QStringLiteral("@2x"));
}
} // namespace

QImage ReadPng(const QString &fileName)
{
    return decode(fileName);
}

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
