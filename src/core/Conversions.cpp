/*
 * Turns setting texts into numbers along two paths that share RoundHalfEven and plainDecimalValue.
 * The strict path starts at StrictToDouble, on which StrictToInt32 and FlagIsSet build, and needs
 * the whole text to be a number. WindowMetric instead measures a numeric prefix and converts that
 * alone, without the system locale. The integer conversions round before they check the range.
 */
#include "core/Conversions.h"

#include <QLocale>
#include <QRegularExpression>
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
    // An exact half: floor is kept when even. This holds below zero too: -2.5 has floor -3, which
    // is odd, so the result is -2.
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

namespace {

// A plain decimal number in C notation, the whole text.
bool isPlainDecimal(const QString &text)
{
    static const QRegularExpression pattern(
        QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)([eE][+-]?\\d+)?$"));
    return pattern.match(text).hasMatch();
}

// The value of a plain decimal number, independent of the process's locale.
// Qt's parser rejects a number out of double's range; here one too small to
// represent reads as zero and one too large as infinity.
double plainDecimalValue(const QString &text)
{
    bool ok = false;
    const double value = QLocale::c().toDouble(text, &ok);
    if (ok)
        return value;
    const bool negative = text.startsWith(QLatin1Char('-'));
    const qsizetype e = text.indexOf(QLatin1Char('e'), 0, Qt::CaseInsensitive);
    const QString mantissa = e < 0 ? text : text.left(e);
    long long exponent = 0;
    if (e >= 0) {
        bool exponentOk = false;
        exponent = text.mid(e + 1).toLongLong(&exponentOk);
        // 2^40 outweighs the digit positions of a real text, yet leaves room to add them below
        // without overflowing.
        if (!exponentOk) // beyond 64 bits: only its sign matters
            exponent = text.mid(e + 1).startsWith(QLatin1Char('-')) ? -(1LL << 40) : (1LL << 40);
    }
    // Decimal magnitude of the first significant digit.
    const qsizetype point = mantissa.contains(QLatin1Char('.')) ? mantissa.indexOf(QLatin1Char('.'))
                                                                : mantissa.size();
    qsizetype first = -1;
    for (qsizetype i = 0; i < mantissa.size(); ++i) {
        if (mantissa.at(i) >= u'1' && mantissa.at(i) <= u'9') {
            first = i;
            break;
        }
    }
    // With no digit from 1 to 9 the value is zero, however large the exponent.
    if (first < 0)
        return negative ? -0.0 : 0.0;
    // A sign shifts both indexes alike and cancels out. "123e400" has first 0 and point 3, giving
    // 400 + 2 = 402, so infinity; "0.05e-400" has first 3 and point 1, giving -400 - 2 = -402, so
    // zero.
    const long long magnitude = exponent + (first < point ? point - first - 1 : point - first);
    if (magnitude < 0)
        return negative ? -0.0 : 0.0;
    return negative ? -std::numeric_limits<double>::infinity()
                    : std::numeric_limits<double>::infinity();
}

} // namespace

std::optional<double> StrictToDouble(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    bool ok = false;
    double value = QLocale::system().toDouble(trimmed, &ok);
    // Reached only when the system locale refuses the text, so its reading wins where both would
    // accept: with dots as thousands separators, "1.234" is 1234.
    if (!ok)
        value = QLocale::c().toDouble(trimmed, &ok);
    // Numbers out of double's range end up here: "1e-400" becomes 0 and is accepted, "1e400"
    // becomes infinity and is refused below.
    if (!ok && isPlainDecimal(trimmed)) {
        value = plainDecimalValue(trimmed);
        ok = true;
    }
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
    // Checked after rounding, because 2147483647.5 rounds up to 2147483648, and casting a double
    // that does not fit is undefined.
    if (rounded < double(std::numeric_limits<qint32>::min()) ||
        rounded > double(std::numeric_limits<qint32>::max()))
        return std::nullopt;
    return static_cast<qint32>(rounded);
}

bool FlagIsSet(const QString &text)
{
    const std::optional<double> value = StrictToDouble(text);
    // The value is not rounded first, so "0.4" counts as set.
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
        // Looks ahead with k and moves i only once a digit is found, so "12em" ends after "12" and
        // "3e+5x" after "3e+5".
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
    // The measured length includes leading blanks, which must go because plainDecimalValue looks
    // for the minus sign at the very front.
    const double value = plainDecimalValue(text.left(length).trimmed());
    if (!std::isfinite(value))
        return std::nullopt;
    const double rounded = RoundHalfEven(value);
    if (rounded < std::numeric_limits<qint16>::min() || rounded > std::numeric_limits<qint16>::max())
        return std::nullopt;
    return static_cast<qint16>(rounded);
}

QString MetricText(float value)
{
    // Seven digits hide the float's own error: 0.1f widened to double is slightly above 0.1 but
    // still prints as "0.1".
    return QString::number(double(value), 'g', 7);
}

} // namespace hexlore
