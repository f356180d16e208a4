#include "png/PngImage.h"

#ifdef HEXLORE_HAVE_LIBPNG
#include <png.h>
#else
#include <QBuffer>
#include <QImageReader>
#endif

namespace hexlore {

QImage DecodePng(const QByteArray &bytes)
{
#ifdef HEXLORE_HAVE_LIBPNG
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.constData(), size_t(bytes.size())))
        return {};
    // A 16-bit file without gamma chunks is sRGB, as every browser and Qt's
    // own reader take it; libpng would call it linear and wash it out.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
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
    // Premultiplied in place: no second copy on the way to a pixmap.
    if (!opaque)
        decoded.convertTo(QImage::Format_ARGB32_Premultiplied);
    return decoded;
#else
    QBuffer buffer;
    buffer.setData(bytes);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    QImage image = reader.read();
    if (image.hasAlphaChannel())
        image.convertTo(QImage::Format_ARGB32_Premultiplied);
    return image;
#endif
}

} // namespace hexlore
