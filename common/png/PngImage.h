#pragma once

#include <QByteArray>
#include <QImage>

namespace hexlore {

// Decodes PNG bytes with libpng directly (with Qt's own PNG reader where
// libpng is not built in). QImageReader, even when told the format, first
// lists every image plugin on the system, and anything that reads without a
// format loads them all (QtSvg, libtiff, libwebp ...); this does neither.
// The result is premultiplied ARGB32, or RGB32 for a picture without alpha,
// the forms a pixmap keeps, with the bytes and colour space Qt's reader gives
// once converted to that form (16-bit pictures included); a null image when
// the bytes are not a whole PNG.
QImage DecodePng(const QByteArray &bytes);

} // namespace hexlore
