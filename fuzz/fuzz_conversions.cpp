// The setting conversions on arbitrary text: StrictToDouble, StrictToInt32,
// FlagIsSet, WindowMetric, and MetricText read back through WindowMetric.
// Rounding is checked against std::nearbyint, which rounds halves to even in
// the default rounding mode, and number scanning against strtod.
#include "FuzzCheck.h"
#include "core/Conversions.h"

#include <QLocale>
#include <QRegularExpression>
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

using namespace hexlore;

namespace {

std::optional<qint16> FitsSixteenBits(double rounded)
{
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString Show(std::optional<qint16> value)
{
    return value ? QString::number(*value) : QStringLiteral("nothing");
}

// What WindowMetric should give, found another way: the leading decimal
// number by pattern, its value by the C library.
std::optional<qint16> ExpectedMetric(const QString &text)
{
    static const QRegularExpression leading(QStringLiteral(
        "\\A[ \\t]*([+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?)"));
    const QRegularExpressionMatch match = leading.match(text);
    if (!match.hasMatch())
        return 0;
    const QByteArray number = match.captured(1).toLatin1();
    const double value = std::strtod(number.constData(), nullptr);
    if (!std::isfinite(value))
        return std::nullopt;
    return FitsSixteenBits(std::nearbyint(value));
}

bool PlainDecimal(const QString &trimmed)
{
    static const QRegularExpression plain(
        QStringLiteral("\\A[+-]?(?:[0-9]+(?:\\.[0-9]*)?|\\.[0-9]+)(?:[eE][+-]?[0-9]+)?\\z"));
    return plain.match(trimmed).hasMatch();
}

void CheckText(const QString &text)
{
    const std::optional<double> value = StrictToDouble(text);
    const std::optional<qint32> whole = StrictToInt32(text);

    if (value) {
        FUZZ_CHECK(std::isfinite(*value), fuzz::Show(text));
        FUZZ_CHECK(!text.trimmed().isEmpty(), fuzz::Show(text));
    }
    // With a point as the decimal sign a plain number means the same in the
    // system locale and in C.
    const QString trimmed = text.trimmed();
    if (QLocale::system().decimalPoint() == QStringLiteral(".") && PlainDecimal(trimmed)) {
        const double expected = std::strtod(trimmed.toLatin1().constData(), nullptr);
        if (std::isfinite(expected)) {
            FUZZ_CHECK(value && *value == expected,
                       fuzz::Show(text) + QStringLiteral(" gave ") +
                           (value ? QString::number(*value, 'g', 17) : QStringLiteral("nothing")));
        }
    }

    if (whole) {
        FUZZ_CHECK(value.has_value(), fuzz::Show(text));
        FUZZ_CHECK(std::fabs(double(*whole) - *value) <= 0.5, fuzz::Show(text));
        FUZZ_CHECK(double(*whole) == std::nearbyint(*value), fuzz::Show(text));
    } else if (value) {
        const double rounded = std::nearbyint(*value);
        FUZZ_CHECK(rounded < double(std::numeric_limits<qint32>::min()) ||
                       rounded > double(std::numeric_limits<qint32>::max()),
                   fuzz::Show(text));
    }
    FUZZ_CHECK(FlagIsSet(text) == (value && *value != 0.0), fuzz::Show(text));

    const std::optional<qint16> metric = WindowMetric(text);
    const std::optional<qint16> expectedMetric = ExpectedMetric(text);
    FUZZ_CHECK(metric == expectedMetric, fuzz::Show(text) + QStringLiteral(" gave ") + Show(metric) +
                                             QStringLiteral(", expected ") + Show(expectedMetric));
}

void CheckMetricText(float value)
{
    const QString text = MetricText(value);
    const QString shown = QString::number(double(value), 'g', 17) + QStringLiteral(" as ") + fuzz::Show(text);
    FUZZ_CHECK(!text.isEmpty(), shown);
    if (!std::isfinite(value))
        return;
    // Seven significant digits: the text is within half a unit of the
    // seventh digit of the value.
    const double back = std::strtod(text.toLatin1().constData(), nullptr);
    FUZZ_CHECK(std::fabs(back - double(value)) <= 5e-7 * std::fabs(double(value)), shown);

    // Metrics are stored with seven digits on purpose (the files hold whole
    // twips); what reads back is the rounding of that text, not of the float.
    const std::optional<qint16> expected = FitsSixteenBits(std::nearbyint(back));
    if (expected) {
        const std::optional<qint16> metric = WindowMetric(text);
        FUZZ_CHECK(metric == expected,
                   shown + QStringLiteral(" read back ") + Show(metric) + QStringLiteral(", expected ") + Show(expected));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // nearbyint rounds halves to even only in this mode.
    std::fesetround(FE_TONEAREST);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    CheckText(text);

    if (size >= sizeof(float)) {
        float bits;
        std::memcpy(&bits, data, sizeof bits);
        CheckMetricText(bits);
    }
    // Converting a double beyond float's range is undefined, so only those in range.
    if (const std::optional<double> value = StrictToDouble(text);
        value && std::fabs(*value) <= double(std::numeric_limits<float>::max()))
        CheckMetricText(float(*value));
    return 0;
}
