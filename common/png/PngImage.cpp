#include "png/PngImage.h"

#ifdef HEXLORE_HAVE_LIBPNG
#include <QColorSpace>
#include <QImageReader>
#include <QPointF>
#include <QRgb>
#include <QtEndian>
#ifdef __SSE2__
#include <emmintrin.h>
#endif
#include <csetjmp>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <png.h>
#include <vector>
#else
#include <QBuffer>
#include <QImageReader>
#endif

namespace hexlore {

#ifdef HEXLORE_HAVE_LIBPNG
namespace {

// The bytes libpng has not read yet.
struct Source {
    const char *next;
    size_t left;
};

void readBytes(png_structp png, png_bytep out, size_t count)
{
    auto *source = static_cast<Source *>(png_get_io_ptr(png));
    if (count > source->left)
        png_error(png, "truncated");
    std::memcpy(out, source->next, count);
    source->next += count;
    source->left -= count;
}

// A damaged file is a null image, not a message on the terminal: errors
// jump straight back to the setjmp below, warnings go nowhere.
[[noreturn]] void onError(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

void onWarning(png_structp, png_const_charp) {}

// Owns libpng's two structures; also freed when a read fails half-way.
class ReadStruct
{
public:
    ReadStruct()
        : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning)),
          info(png ? png_create_info_struct(png) : nullptr)
    {
    }
    ~ReadStruct()
    {
        png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
    }
    ReadStruct(const ReadStruct &) = delete;
    ReadStruct &operator=(const ReadStruct &) = delete;

    png_structp png;
    png_infop info;
};

// How the rows come out of libpng.
struct Layout {
    bool alpha = false;
    // 16-bit samples are left to wideToArgb32 below.
    bool wide = false;
    int passes = 1;
};

// Reads the header and sets the transforms that turn every kind of PNG into
// the 32-bit words of QImage, or, for 16-bit files, into 16-bit RGB(A).
// libpng jumps back here on any error, so this frame and everything libpng
// calls hold nothing that needs destroying.
bool readHeader(png_structp png, png_infop info, Source *source, Layout *layout)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_read_fn(png, source, readBytes);
    // As Qt's reader: files whose zlib header claims too small a window
    // still decode.
    png_set_option(png, PNG_MAXIMUM_INFLATE_WINDOW, PNG_OPTION_ON);
    png_read_info(png, info);

    const int colorType = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (colorType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    else if (depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    layout->alpha = (colorType & PNG_COLOR_MASK_ALPHA) != 0;
    if (png_get_valid(png, info, PNG_INFO_tRNS)) {
        png_set_tRNS_to_alpha(png);
        layout->alpha = true;
    }
    if ((colorType & PNG_COLOR_MASK_COLOR) == 0)
        png_set_gray_to_rgb(png);
    layout->wide = depth == 16;
    // QImage's 32-bit formats hold 0xAARRGGBB words in the machine's byte
    // order: B, G, R, A in memory on a little-endian machine, A, R, G, B on a
    // big-endian one. An opaque picture gets 0xff in the alpha byte.
    if (!layout->wide) {
        if (Q_BYTE_ORDER == Q_LITTLE_ENDIAN) {
            png_set_bgr(png);
            if (!layout->alpha)
                png_set_filler(png, 0xff, PNG_FILLER_AFTER);
        } else if (layout->alpha) {
            png_set_swap_alpha(png);
        } else {
            png_set_filler(png, 0xff, PNG_FILLER_BEFORE);
        }
    }
    // No gamma correction: the stored values are shown as they are, as Qt's
    // reader shows them.
    layout->passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const size_t bytesPerPixel = !layout->wide ? 4 : layout->alpha ? 8 : 6;
    return png_get_rowbytes(png, info) == size_t(png_get_image_width(png, info)) * bytesPerPixel;
}

// Qt's reader keeps a 16-bit picture as it is and rounds it (after
// premultiplying, when it has alpha) on the way to 32 bits. What follows are
// QRgba64's formulas, worked on several samples at a time in one 64-bit
// word, so the bytes are the very same. libpng's own 16-to-8 scaling
// rounds before premultiplying, off by one now and then, and costs more.
constexpr quint64 kLanes = 0x0000ffff0000ffffULL;

// x / 257, rounded, in each of the four 16-bit quarters.
inline quint64 to8(quint64 v)
{
    const quint64 bytes = 0x00ff00ff00ff00ffULL;
    // (x + 128) / 256 without room for x + 128 in 16 bits.
    const quint64 high = ((v >> 8) & bytes) + ((v >> 7) & 0x0001000100010001ULL);
    return ((v - high + 0x0080008000800080ULL) >> 8) & bytes;
}

// x * alpha / 65535, rounded, in both 32-bit halves.
inline quint64 premultiply(quint64 v, quint64 alpha)
{
    v *= alpha;
    return ((v + ((v >> 16) & kLanes) + 0x0000800000008000ULL) >> 16) & kLanes;
}

// 8-bit red, green, blue and alpha in the quarters of a word as one QRgb.
inline QRgb pack(quint64 rgba)
{
    return QRgb((rgba << 24) | ((rgba >> 32) & 0xff0000) | ((rgba >> 24) & 0xff00) |
                ((rgba >> 16) & 0xff));
}

#ifdef __SSE2__
// The same for two pixels at once, branch-free: premultiplying by 0xffff
// or 0 gives what the scalar branches above give.
inline void twoWideToArgb32(png_const_bytep in, QRgb *out)
{
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i *>(in));
    v = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
    // x * alpha / 65535 as (p + (p >> 16) + 0x8000) >> 16 on 32-bit products.
    __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, _MM_SHUFFLE(3, 3, 3, 3)),
                                        _MM_SHUFFLE(3, 3, 3, 3));
    const __m128i low = _mm_mullo_epi16(v, alpha);
    const __m128i high = _mm_mulhi_epu16(v, alpha);
    const __m128i half = _mm_set1_epi32(0x8000);
    __m128i p0 = _mm_unpacklo_epi16(low, high);
    __m128i p1 = _mm_unpackhi_epi16(low, high);
    p0 = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(p0, _mm_srli_epi32(p0, 16)), half), 16);
    p1 = _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(p1, _mm_srli_epi32(p1, 16)), half), 16);
    // Back to 16 bits; the shifts keep packs_epi32 from saturating.
    p0 = _mm_srai_epi32(_mm_slli_epi32(p0, 16), 16);
    p1 = _mm_srai_epi32(_mm_slli_epi32(p1, 16), 16);
    __m128i premultiplied = _mm_packs_epi32(p0, p1);
    const __m128i alphaLanes = _mm_set_epi16(-1, 0, 0, 0, -1, 0, 0, 0);
    premultiplied =
        _mm_or_si128(_mm_and_si128(alphaLanes, v), _mm_andnot_si128(alphaLanes, premultiplied));
    // x / 257, rounded, as in to8().
    const __m128i high8 =
        _mm_add_epi16(_mm_srli_epi16(premultiplied, 8),
                      _mm_and_si128(_mm_srli_epi16(premultiplied, 7), _mm_set1_epi16(1)));
    __m128i bytes =
        _mm_srli_epi16(_mm_add_epi16(_mm_sub_epi16(premultiplied, high8), _mm_set1_epi16(0x80)), 8);
    // R, G, B, A to the B, G, R, A bytes of a little-endian QRgb.
    bytes = _mm_shufflehi_epi16(_mm_shufflelo_epi16(bytes, _MM_SHUFFLE(3, 0, 1, 2)),
                                _MM_SHUFFLE(3, 0, 1, 2));
    _mm_storel_epi64(reinterpret_cast<__m128i *>(out), _mm_packus_epi16(bytes, bytes));
}
#endif

// One row of big-endian 16-bit RGBA (or RGB) samples as QImage words.
void wideToArgb32(png_const_bytep in, QRgb *out, png_uint_32 width, bool alpha)
{
    if (alpha) {
        png_uint_32 x = 0;
#ifdef __SSE2__
        for (; x + 1 < width; x += 2, in += 16)
            twoWideToArgb32(in, out + x);
#endif
        for (; x < width; ++x, in += 8) {
            const quint64 rgba = qFromBigEndian<quint64>(in);
            const quint64 a = rgba & 0xffff;
            if (a == 0xffff) {
                out[x] = pack(to8(rgba));
            } else if (a == 0) {
                out[x] = 0;
            } else {
                const quint64 redBlue = premultiply((rgba >> 16) & kLanes, a);
                const quint64 green = premultiply(rgba & 0x0000ffff00000000ULL, a);
                out[x] = pack(to8(redBlue << 16 | green | a));
            }
        }
    } else {
        for (png_uint_32 x = 0; x < width; ++x, in += 6) {
            const quint64 rgb = quint64(qFromBigEndian<quint32>(in)) << 32 |
                                quint64(qFromBigEndian<quint16>(in + 4)) << 16;
            out[x] = pack(to8(rgb | 0xffff));
        }
    }
}

// Where the decoded rows go. An 8-bit picture is decoded straight into the
// image's rows; a 16-bit one through `wide`, one row of it, or all of them
// when the file is interlaced (each pass adds to the rows of the last).
struct Target {
    uchar *bits;
    qsizetype bytesPerLine;
    png_uint_32 width;
    png_uint_32 height;
    png_bytepp rows;
    png_bytep wide;
};

// Decodes every row, then reads on to the end of the file, so that a
// damaged or cut-off tail fails the whole picture. Errors jump back here.
bool readRows(png_structp png, png_infop info, const Layout &layout, const Target &target)
{
    if (setjmp(png_jmpbuf(png)))
        return false;
    if (!layout.wide) {
        for (int pass = 0; pass < layout.passes; ++pass)
            png_read_rows(png, target.rows, nullptr, target.height);
    } else if (layout.passes == 1) {
        for (png_uint_32 y = 0; y < target.height; ++y) {
            png_read_row(png, target.wide, nullptr);
            wideToArgb32(target.wide,
                         reinterpret_cast<QRgb *>(target.bits + y * target.bytesPerLine),
                         target.width, layout.alpha);
        }
    } else {
        for (int pass = 0; pass < layout.passes; ++pass)
            png_read_rows(png, target.rows, nullptr, target.height);
        for (png_uint_32 y = 0; y < target.height; ++y)
            wideToArgb32(target.rows[y],
                         reinterpret_cast<QRgb *>(target.bits + y * target.bytesPerLine),
                         target.width, layout.alpha);
    }
    png_read_end(png, info);
    return true;
}

// A picture whose decoded form passes the allocation limit Qt's readers
// keep to is refused before any memory is taken: a small file can claim a
// huge size.
bool tooLarge(png_uint_32 width, png_uint_32 height, size_t bytesPerPixel)
{
    const qint64 limit = qint64(QImageReader::allocationLimit()) * 1024 * 1024;
    const qint64 bytes = qint64(width) * qint64(height) * qint64(bytesPerPixel);
    return width > png_uint_32(std::numeric_limits<int>::max() / 4) ||
           height > png_uint_32(std::numeric_limits<int>::max()) || (limit > 0 && bytes > limit);
}

// The colour space Qt's reader gives the picture, from the first of an ICC
// profile, an sRGB chunk and a gamma chunk (with chromaticities, if any).
// Only a label: the pixels stay as stored.
QColorSpace colorSpaceOf(png_structp png, png_infop info)
{
    png_charp name = nullptr;
    int compression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileSize = 0;
    if (png_get_iCCP(png, info, &name, &compression, &profile, &profileSize)) {
        QColorSpace icc = QColorSpace::fromIccProfile(
            QByteArray(reinterpret_cast<const char *>(profile), qsizetype(profileSize)));
        if (icc.isValid())
            return icc;
    }
    int intent = -1;
    if (png_get_sRGB(png, info, &intent) && intent >= 0 && intent <= 3)
        return QColorSpace::SRgb;
    double gamma = 0.0;
    if (!png_get_gAMA(png, info, &gamma) || gamma <= 0.0)
        return {};
    double white[2], red[2], green[2], blue[2];
    if (png_get_cHRM(png, info, &white[0], &white[1], &red[0], &red[1], &green[0], &green[1],
                     &blue[0], &blue[1])) {
        QColorSpace chromatic(QPointF(white[0], white[1]), QPointF(red[0], red[1]),
                              QPointF(green[0], green[1]), QPointF(blue[0], blue[1]),
                              QColorSpace::TransferFunction::Gamma, float(1.0 / gamma));
        if (chromatic.isValid())
            return chromatic;
    }
    return QColorSpace(QColorSpace::Primaries::SRgb, QColorSpace::TransferFunction::Gamma,
                       float(1.0 / gamma));
}

} // namespace
#endif

QImage DecodePng(const QByteArray &bytes)
{
#ifdef HEXLORE_HAVE_LIBPNG
    if (bytes.size() < 8 ||
        png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.constData()), 0, 8) != 0)
        return {};
    ReadStruct read;
    if (!read.info)
        return {};
    Source source{bytes.constData(), size_t(bytes.size())};
    Layout layout;
    if (!readHeader(read.png, read.info, &source, &layout))
        return {};
    const png_uint_32 width = png_get_image_width(read.png, read.info);
    const png_uint_32 height = png_get_image_height(read.png, read.info);
    const size_t rowBytes = png_get_rowbytes(read.png, read.info);
    // An interlaced 16-bit picture is held whole at 16 bits on the way.
    const bool wholeWide = layout.wide && layout.passes > 1;
    if (tooLarge(width, height, wholeWide ? 4 + rowBytes / width : 4))
        return {};
    QImage decoded(int(width), int(height),
                   !layout.alpha ? QImage::Format_RGB32
                   : layout.wide ? QImage::Format_ARGB32_Premultiplied
                                 : QImage::Format_ARGB32);
    if (decoded.isNull())
        return {};
    Target target{decoded.bits(), decoded.bytesPerLine(), width, height, nullptr, nullptr};
    std::unique_ptr<png_byte[]> wide;
    if (layout.wide) {
        wide.reset(new (std::nothrow) png_byte[wholeWide ? rowBytes * height : rowBytes]);
        if (!wide)
            return {};
        target.wide = wide.get();
    }
    std::vector<png_bytep> rows;
    if (!layout.wide || wholeWide) {
        rows.resize(height);
        for (png_uint_32 y = 0; y < height; ++y)
            rows[y] =
                wholeWide ? target.wide + y * rowBytes : target.bits + y * target.bytesPerLine;
        target.rows = rows.data();
    }
    if (!readRows(read.png, read.info, layout, target))
        return {};
    if (const QColorSpace space = colorSpaceOf(read.png, read.info); space.isValid())
        decoded.setColorSpace(space);
    // Premultiplied in place: no second copy on the way to a pixmap.
    if (layout.alpha && !layout.wide)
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
