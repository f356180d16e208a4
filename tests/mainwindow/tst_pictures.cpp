/*
 * Compares ReadPng and LoadPng with Qt's own PNG reader, pixel by pixel, and checks that broken
 * files give a null picture. initTestCase() fills a temporary folder with pictures, some saved by
 * Qt and some assembled from chunks by the helpers below, and samePixelsAsQt() then runs over
 * these, the program's resources and the newsletter's images. damagedFiles() uses the same helpers
 * to build files with bad headers. prefetched() covers reading ahead, whose state outlives a
 * single call, so no other slot here calls PrefetchPng.
 */
#include "TestEnvironment.h"
#include "mainwindow/Pictures.h"

#include <QImageReader>
#include <QRgba64>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

// The launcher and the viewer read their pictures with their own PNG reader;
// it must give the very pixels Qt's reader gives, for every kind of PNG:
// opaque and transparent, 8 and 16 bits, gray, palette and interlaced.
class TestPictures : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void samePixelsAsQt_data();
    void samePixelsAsQt();
    void fileOnDisk();
    void damagedFiles_data();
    void damagedFiles();
    void prefetched();

private:
    QString fixture(const QString &name) const { return m_fixtures.filePath(name); }

    // The folder and the fixtures in it are removed when the test object is destroyed.
    QTemporaryDir m_fixtures;
};

namespace {
// Both sides are brought to this one format before comparing, since two images with different
// formats are not equal even when they look alike. A failed read gives a null image.
QImage readWithQt(const QString &fileName)
{
    QImageReader reader(fileName);
    return reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Returns an empty array when the file cannot be opened, so a caller that needs the content must
// check the size.
QByteArray resourceBytes(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A PNG file put together by hand, for the kinds Qt does not write (gray with
// alpha, interlaced, gamma chunks) and for headers no encoder would write.
// The picture data is stored uncompressed; the samples follow a fixed
// pattern with every alpha level from clear to opaque.
quint32 crc32(const QByteArray &bytes)
{
    // The register starts as all ones and is inverted at the end, as PNG requires. The cast to
    // quint8 matters where char is signed: a byte from 0x80 up would otherwise be sign-extended
    // and disturb the upper bits.
    quint32 crc = 0xffffffff;
    for (const char byte : bytes) {
        crc ^= quint8(byte);
        // The bracket is a mask without a branch: all ones when the lowest bit is set, otherwise
        // zero. A register of 1 therefore becomes 0xedb88320, and a register of 2 becomes 1.
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    return ~crc;
}

QByteArray bigEndian32(quint32 value)
{
    QByteArray bytes(4, 0);
    qToBigEndian(value, bytes.data());
    return bytes;
}

QByteArray pngChunk(const QByteArray &type, const QByteArray &data)
{
    // The length counts the data alone, while the checksum covers type and data. A chunk is thus
    // its data plus 12 bytes; an empty IEND takes exactly 12, the number damagedFiles_data() chops
    // off.
    const QByteArray body = type + data;
    return bigEndian32(quint32(data.size())) + body + bigEndian32(crc32(body));
}

// Wraps data in a zlib stream of stored blocks, so no compressor is needed. 64 zero bytes become
// the two header bytes, then 01 40 00 bf ff, the data, and the checksum 00 40 00 01.
QByteArray zlibStored(const QByteArray &data)
{
    QByteArray stream("\x78\x01", 2);
    qsizetype at = 0;
    // A stored block has a 16-bit length, hence pieces of at most 65535 bytes. The test comes at
    // the end of the loop so that empty data still gets the one final block a valid stream needs.
    do {
        const QByteArray block = data.mid(at, 65535);
        at += block.size();
        const quint16 size = quint16(block.size());
        // This byte is 1 on the last block only; its other bits are zero, which means "stored".
        // The length follows, low byte first, and then its complement, which a decoder checks.
        stream += char(at >= data.size() ? 1 : 0);
        stream += char(size & 0xff);
        stream += char(size >> 8);
        stream += char(~size & 0xff);
        stream += char((~size >> 8) & 0xff);
        stream += block;
    } while (at < data.size());
    // Adler-32 over the uncompressed data: a starts at 1, b adds up the successive values of a,
    // and b goes into the upper half. Unlike the block lengths it is written high byte first.
    quint32 a = 1, b = 0;
    for (const char byte : data) {
        a = (a + quint8(byte)) % 65521;
        b = (b + a) % 65521;
    }
    return stream + bigEndian32(b << 16 | a);
}

// Takes unsigned sizes and checks nothing, so that it can also declare pictures no encoder would
// write. The result is 33 bytes: 8 of signature and an IHDR chunk of 13 + 12.
QByteArray pngHeader(quint32 width, quint32 height, int depth, int colorType, bool interlaced)
{
    const QByteArray ihdr = bigEndian32(width) + bigEndian32(height) + char(depth) +
                            char(colorType) + char(0) + char(0) + char(interlaced ? 1 : 0);
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", ihdr);
}

// The values go into the header as they are, so they must stay PNG's own colour type numbers.
// Palette pictures are left to Qt's writer, as nothing here writes a PLTE chunk.
enum ColorType { Gray = 0, Rgb = 2, GrayAlpha = 4, Rgba = 6 };

QByteArray handMadePng(int width, int height, int depth, ColorType colorType, bool interlaced,
                       const QByteArray &chunksBeforeData = {})
{
    const int channels = colorType == Gray        ? 1
                         : colorType == GrayAlpha ? 2
                         : colorType == Rgb       ? 3
                                                  : 4;
    const bool alpha = colorType == GrayAlpha || colorType == Rgba;
    const quint32 maximum = depth == 16 ? 0xffff : 0xff;
    // Computes a sample from its position alone, so the interlaced passes may ask for pixels in
    // any order. The multiplication wraps in 32 bits on purpose. With alpha, every third diagonal
    // is clear, the next opaque and the third mixed; clear pixels keep their colour samples, which
    // shows whether the reader premultiplies them away.
    const auto sample = [&](int x, int y, int channel) -> quint32 {
        const quint32 mixed = quint32(x * 7919 + y * 104729 + channel * 1299709) * 2654435761u;
        if (alpha && channel == channels - 1 && (x + y) % 3 != 2)
            return (x + y) % 3 == 0 ? 0 : maximum;
        return (mixed >> 8) & maximum;
    };
    // Adam7's seven passes, or the whole picture as one.
    struct Pass {
        int x, y, dx, dy;
    };
    const QList<Pass> passes =
        interlaced ? QList<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                 {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                   : QList<Pass>{{0, 0, 1, 1}};
    QByteArray data;
    for (const Pass &pass : passes) {
        // A pass without pixels must add nothing, not even filter bytes. In a picture 4 wide, for
        // example, the second pass would start at x = 4 and is left out.
        if (pass.x >= width || pass.y >= height)
            continue;
        for (int y = pass.y; y < height; y += pass.dy) {
            // Each row of each pass has its own filter byte. For 8-bit RGB at 37 x 23, the first
            // pass takes columns 0, 8, 16, 24, 32 of rows 0, 8, 16: three rows of 1 + 15 bytes.
            data += char(0); // no filter
            for (int x = pass.x; x < width; x += pass.dx) {
                for (int channel = 0; channel < channels; ++channel) {
                    const quint32 value = sample(x, y, channel);
                    // PNG stores 16-bit samples high byte first.
                    if (depth == 16)
                        data += char(value >> 8);
                    data += char(value & 0xff);
                }
            }
        }
    }
    // The extra chunks go between IHDR and IDAT because gAMA and sRGB must come before the picture
    // data.
    return pngHeader(quint32(width), quint32(height), depth, colorType, interlaced) +
           chunksBeforeData + pngChunk("IDAT", zlibStored(data)) + pngChunk("IEND", {});
}

// A short write counts as a failure too.
bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// Sample values that are not multiples of 257, so that 16-bit pictures show
// how they are rounded to 8 bits, with every alpha level.
quint16 pattern(int x, int y, int channel)
{
    // The product wraps in 32 bits and its upper half is returned; the shift applies to the whole
    // product, as * binds tighter than >>.
    return quint16(quint32(x * 40503 + y * 65063 + channel * 26107) * 2654435761u >> 16);
}
} // namespace

// QtTest calls this before any data function, so the files exist by the time samePixelsAsQt_data()
// names them. The names there and here must match.
void TestPictures::initTestCase()
{
    QVERIFY(m_fixtures.isValid());
    const int width = 37, height = 23; // odd, to leave a last pixel alone on its row

    QImage rgba64(width, height, QImage::Format_RGBA64);
    QImage rgbx64(width, height, QImage::Format_RGBX64);
    QImage gray16(width, height, QImage::Format_Grayscale16);
    QImage gray8(width, height, QImage::Format_Grayscale8);
    QImage mono(width, height, QImage::Format_Mono);
    QImage palette(width, height, QImage::Format_Indexed8);
    // Four entries, from clear through two partial levels to opaque. The index below is taken
    // modulo 4 and must stay within this table.
    palette.setColorTable({qRgba(0, 0, 0, 0), qRgba(200, 40, 10, 128), qRgba(10, 90, 250, 255),
                           qRgba(255, 255, 255, 30)});
    for (int y = 0; y < height; ++y) {
        // Rows are fetched one by one because QImage pads each to a multiple of four bytes: a row
        // of 37 gray bytes takes 40.
        auto *wide = reinterpret_cast<QRgba64 *>(rgba64.scanLine(y));
        auto *opaque = reinterpret_cast<QRgba64 *>(rgbx64.scanLine(y));
        auto *gray = reinterpret_cast<quint16 *>(gray16.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const quint16 alpha = (x + y) % 3 == 0   ? 0
                                  : (x + y) % 3 == 1 ? 0xffff
                                                     : pattern(x, y, 3);
            wide[x] =
                QRgba64::fromRgba64(pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2), alpha);
            opaque[x] =
                QRgba64::fromRgba64(pattern(x, y, 0), pattern(x, y, 1), pattern(x, y, 2), 0xffff);
            gray[x] = pattern(x, y, 0);
            gray8.scanLine(y)[x] = uchar(pattern(x, y, 1) >> 8);
            mono.setPixel(x, y, pattern(x, y, 2) & 1);
            palette.setPixel(x, y, pattern(x, y, 3) % 4);
        }
    }
    QVERIFY(rgba64.save(fixture(QStringLiteral("rgba64.png"))));
    QVERIFY(rgbx64.save(fixture(QStringLiteral("rgbx64.png"))));
    QVERIFY(gray16.save(fixture(QStringLiteral("gray16.png"))));
    QVERIFY(gray8.save(fixture(QStringLiteral("gray8.png"))));
    QVERIFY(mono.save(fixture(QStringLiteral("mono.png"))));
    QVERIFY(palette.save(fixture(QStringLiteral("palette.png"))));

    QVERIFY(writeFile(fixture(QStringLiteral("gray alpha.png")),
                      handMadePng(width, height, 8, GrayAlpha, false)));
    QVERIFY(writeFile(fixture(QStringLiteral("gray alpha 16.png")),
                      handMadePng(width, height, 16, GrayAlpha, false)));
    QVERIFY(writeFile(fixture(QStringLiteral("interlaced.png")),
                      handMadePng(width, height, 8, Rgb, true)));
    QVERIFY(writeFile(fixture(QStringLiteral("interlaced rgba64.png")),
                      handMadePng(width, height, 16, Rgba, true)));
    // Gamma 1.0 and an sRGB chunk: shown as stored, as Qt's reader shows them.
    QVERIFY(writeFile(
        fixture(QStringLiteral("gamma.png")),
        handMadePng(width, height, 8, Rgba, false, pngChunk("gAMA", bigEndian32(100000)))));
    // gAMA holds the gamma times 100000, so 45455 is 1/2.2, the value customary beside an sRGB
    // chunk.
    QVERIFY(writeFile(
        fixture(QStringLiteral("srgb.png")),
        handMadePng(width, height, 16, Rgb, false,
                    pngChunk("sRGB", QByteArray(1, 0)) + pngChunk("gAMA", bigEndian32(45455)))));
}

void TestPictures::samePixelsAsQt_data()
{
    QTest::addColumn<QString>("name");
    // True where the file carries no transparency; it decides which image format ReadPng must
    // return.
    QTest::addColumn<bool>("opaque");
    QTest::newRow("tread plate") << ":/images/treadplate.png" << true;
    QTest::newRow("tread plate 2x") << ":/images/treadplate@2x.png" << true;
    QTest::newRow("notepad") << ":/images/notepad.png" << false;
    QTest::newRow("notepad 2x") << ":/images/notepad@2x.png" << false;
    QTest::newRow("icon") << ":/images/hexlore.png" << false;
    QTest::newRow("icon 2x") << ":/images/hexlore@2x.png" << false;
    // The newsletter's pictures are 16-bit RGBA.
    QTest::newRow("masthead") << NEWSLETTER_IMAGES "/masthead.png" << false;
    QTest::newRow("ring buffer") << NEWSLETTER_IMAGES "/ringbuffer.png" << false;
    QTest::newRow("16-bit RGBA") << fixture(QStringLiteral("rgba64.png")) << false;
    QTest::newRow("16-bit RGB") << fixture(QStringLiteral("rgbx64.png")) << true;
    QTest::newRow("16-bit gray") << fixture(QStringLiteral("gray16.png")) << true;
    QTest::newRow("8-bit gray") << fixture(QStringLiteral("gray8.png")) << true;
    QTest::newRow("1-bit") << fixture(QStringLiteral("mono.png")) << true;
    QTest::newRow("palette with transparency") << fixture(QStringLiteral("palette.png")) << false;
    QTest::newRow("gray and alpha") << fixture(QStringLiteral("gray alpha.png")) << false;
    QTest::newRow("16-bit gray and alpha") << fixture(QStringLiteral("gray alpha 16.png")) << false;
    QTest::newRow("interlaced") << fixture(QStringLiteral("interlaced.png")) << true;
    QTest::newRow("interlaced 16-bit RGBA")
        << fixture(QStringLiteral("interlaced rgba64.png")) << false;
    QTest::newRow("gamma 2.2") << fixture(QStringLiteral("gamma.png")) << false;
    QTest::newRow("16-bit sRGB") << fixture(QStringLiteral("srgb.png")) << true;
}

void TestPictures::samePixelsAsQt()
{
    QFETCH(QString, name);
    QFETCH(bool, opaque);
    const QImage ours = hexlore::ReadPng(name);
    QVERIFY2(!ours.isNull(), qPrintable(name));
    QCOMPARE(ours.format(), opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
    // If Qt could not read the file, this image is null and the size check fails, as ours is
    // already known not to be null.
    const QImage theirs = readWithQt(name);
    QCOMPARE(ours.size(), theirs.size());
    // Every byte alike, and the same colour space.
    QVERIFY(ours.convertToFormat(QImage::Format_ARGB32_Premultiplied) == theirs);

    // The same picture by way of a pixmap. Its inner format depends on the platform, so it is
    // converted before comparing.
    const QPixmap pixmap = hexlore::LoadPng(name);
    QCOMPARE(pixmap.size(), theirs.size());
    QVERIFY(pixmap.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied) == theirs);
}

void TestPictures::fileOnDisk()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // An ordinary file with spaces in its name, compared with the resource it was copied from. A
    // missing file must give a null image.
    const QString path = dir.filePath(QStringLiteral("copy of notepad.png"));
    QVERIFY(QFile::copy(QStringLiteral(":/images/notepad.png"), path));
    QVERIFY(hexlore::ReadPng(path).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == readWithQt(QStringLiteral(":/images/notepad.png")));
    QVERIFY(hexlore::ReadPng(dir.filePath(QStringLiteral("missing.png"))).isNull());
}

void TestPictures::damagedFiles_data()
{
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray png = resourceBytes(QStringLiteral(":/images/notepad.png"));
    // The offsets below need a file of some length. If the resource were missing, this stops
    // before any row is made from an empty array.
    QVERIFY(png.size() > 1000);
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("not a picture") << QByteArray("GIF89a this is not a PNG at all");
    QTest::newRow("signature only") << png.left(8);
    // The signature's 8 bytes and the whole IHDR chunk of 25, with nothing after them.
    QTest::newRow("header only") << png.left(33);
    QByteArray corrupt = png;
    // Starts behind the header and stops 20 bytes before the end, which leaves the 12 bytes of
    // IEND whole; the damage lies in between. XOR with a non-zero value changes every byte it
    // touches.
    for (int i = 100; i < corrupt.size() - 20; i += 7)
        corrupt[i] = char(corrupt.at(i) ^ 0x5a);
    QTest::newRow("damaged data") << corrupt;
    QTest::newRow("cut in the picture data") << png.left(png.size() / 2);
    // All the picture data is still there, yet the file must be refused because it does not end
    // properly.
    QTest::newRow("no end chunk") << png.chopped(12);
    // Well-formed chunks with correct checksums, shared by the rows in which the header is at
    // fault.
    const QByteArray data = pngChunk("IDAT", zlibStored(QByteArray(64, 0)));
    const QByteArray end = pngChunk("IEND", {});
    QTest::newRow("zero width") << pngHeader(0, 4, 8, Rgba, false) + data + end;
    // Far more than Qt's reader would allocate: refused, not attempted.
    QTest::newRow("absurd size") << pngHeader(60000, 60000, 8, Rgba, false) + data + end;
    // 20000 x 20000 pixels of 8 bytes are 3.2 thousand million bytes, more than a signed 32-bit
    // size can hold.
    QTest::newRow("absurd interlaced 16-bit")
        << pngHeader(20000, 20000, 16, Rgba, true) + data + end;
    QTest::newRow("no picture data") << pngHeader(4, 4, 8, Rgba, false) + end;
}

void TestPictures::damagedFiles()
{
    QFETCH(QByteArray, bytes);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QFile file(dir.filePath(QStringLiteral("picture.png")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
    // Closing writes out what is buffered; the readers open the file by name and would otherwise
    // miss it.
    file.close();
    // No crash and no half-read picture passed off as whole.
    QVERIFY(hexlore::ReadPng(file.fileName()).isNull());
    // The pixmap must be null as well, so that a caller of LoadPng can recognise the failure.
    QVERIFY(hexlore::LoadPng(file.fileName()).isNull());
}

void TestPictures::prefetched()
{
    // Read ahead, each picture is the one read in place, taken once; a
    // second read, and a file that was not asked for, are read as usual.
    const QString notepad = QStringLiteral(":/images/notepad.png");
    const QString tread = QStringLiteral(":/images/treadplate.png");
    const QString missing = QStringLiteral(":/images/no such picture.png");
    // The pictures are taken below in another order than they are asked for here, and one does not
    // exist: neither may hold up or mix up the others.
    hexlore::PrefetchPng({tread, missing, notepad});
    hexlore::PrefetchPng({QStringLiteral(":/images/hexlore.png")}); // no effect
    QVERIFY(hexlore::ReadPng(notepad).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == readWithQt(notepad));
    QVERIFY(hexlore::ReadPng(missing).isNull());
    const QPixmap plate = hexlore::LoadPng(tread);
    QVERIFY(plate.toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == readWithQt(tread));
    // The picture read ahead was handed out above, so this call has to read the resource again and
    // still give the same pixels.
    QVERIFY(hexlore::ReadPng(notepad).convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == readWithQt(notepad));
    // Named only in the second, ignored request, so it is read in place.
    QVERIFY(hexlore::ReadPng(QStringLiteral(":/images/hexlore.png"))
                    .convertToFormat(QImage::Format_ARGB32_Premultiplied)
            == readWithQt(QStringLiteral(":/images/hexlore.png")));
}

HEXLORE_TEST_MAIN(TestPictures)
#include "tst_pictures.moc"
