#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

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

// Decodes these pictures now, as LoadPng would pick them for this screen,
// for LoadPng and ReadPng to take later: a start reads them while it waits
// for the font configuration anyway. Each is taken once; only the first
// call has any effect.
void PrefetchPng(const QStringList &fileNames);

// base + ".png" and base + "@2x.png" as one icon.
QIcon PngIcon(const QString &base);

} // namespace hexlore
