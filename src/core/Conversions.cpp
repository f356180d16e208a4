#include "core/Conversions.h"

#include <QLocale>
#include <cmath>
#include <limits>

namespace hexlore {

double RoundHalfEven(double value)
{
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5)
        return floor + 1.0;
    if (diff < 0.5)
        return floor;
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<double> StrictToDouble(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::system().toDouble(trimmed, &ok);
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::optional<qint32> StrictToInt32(const QString &text)
{
    const std::optional<double> value = StrictToDouble(text);
    if (!value)
        return std::nullopt;
    const double rounded = RoundHalfEven(*value);
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

bool FlagIsSet(const QString &text)
{
    const std::optional<double> value = StrictToDouble(text);
    return value && *value != 0.0;
}

namespace {

// Length of the decimal number at the start of text (after leading blanks),
// or 0 when there is none.
qsizetype leadingNumberLength(const QString &text)
{
    const qsizetype n = text.size();
    auto isDigit = [&](qsizetype k) { return k < n && text.at(k) >= u'0' && text.at(k) <= u'9'; };
    qsizetype i = 0;
    while (i < n && (text.at(i) == u' ' || text.at(i) == u'\t'))
        ++i;
    if (i < n && (text.at(i) == u'+' || text.at(i) == u'-'))
        ++i;
    bool sawDigit = false;
    for (; isDigit(i); ++i)
        sawDigit = true;
    if (i < n && text.at(i) == u'.') {
        ++i;
        for (; isDigit(i); ++i)
            sawDigit = true;
    }
    if (!sawDigit)
        return 0;
    // An exponent counts only when digits follow it.
    if (i < n && (text.at(i) == u'e' || text.at(i) == u'E')) {
        qsizetype k = i + 1;
        if (k < n && (text.at(k) == u'+' || text.at(k) == u'-'))
            ++k;
        if (isDigit(k)) {
            while (isDigit(k))
                ++k;
            i = k;
        }
    }
    return i;
}

} // namespace

std::optional<qint16> WindowMetric(const QString &text)
{
    const qsizetype length = leadingNumberLength(text);
    if (length == 0)
        return 0;
    bool ok = false;
    const double value = QLocale::c().toDouble(text.left(length).trimmed(), &ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    const double rounded = RoundHalfEven(value);
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString MetricText(float value)
{
    return QString::number(double(value), 'g', 7);
}

} // namespace hexlore
