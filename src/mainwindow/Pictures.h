#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace hexlore {

// A picture of the program's own resources, read by DecodePng (see
// png/PngImage.h): QPixmap(fileName) and QIcon(fileName) would first ask
// every image plugin whether it can read the file, loading them all on the
// way to the first paint. On a high-DPI screen the "@2x" version is taken when there is one, as
// QPixmap would.
QPixmap LoadPng(const QString &fileName);

// The decoded picture (premultiplied ARGB32, or RGB32 when it has no alpha);
// a null image when the file is missing or not a PNG.
QImage ReadPng(const QString &fileName);

// base + ".png" and base + "@2x.png" as one icon.
QIcon PngIcon(const QString &base);

} // namespace hexlore
