#pragma once

#include <QString>
#include <optional>

// Conversions of stored setting texts into numbers. The strict ones accept a
// whole number text only; the lenient one takes what it can from the front.
namespace hexlore {

// Rounds to the nearest integer, halves to the even neighbour (2.5 -> 2, 3.5 -> 4).
double RoundHalfEven(double value);

// Strict, locale-aware: the system locale first, then the C locale. Blanks
// around the number are allowed; empty text, other text, infinities and NaN
// give nothing.
std::optional<double> StrictToDouble(const QString &text);

// Strict conversion to a 32-bit signed integer, fractions rounded halves to
// even ("1107.5" -> 1108, "1108.5" -> 1108). Nothing when the text is not a
// number or the result does not fit.
std::optional<qint32> StrictToInt32(const QString &text);

// A stored flag: set when the text is a number other than 0. Text that is not
// a number reads as 0 rather than stopping the program.
bool FlagIsSet(const QString &text);

// Lenient: the longest leading decimal number ("12abc" -> 12, "" -> 0, "abc" -> 0),
// rounded halves to even into 16 bits. Nothing when the number does not fit,
// so the caller treats it as absent.
std::optional<qint16> WindowMetric(const QString &text);

// Decimal text of a single-precision value with at most seven significant
// digits, as window metrics are written ("1860", "-45", "12.5").
QString MetricText(float value);

} // namespace hexlore
