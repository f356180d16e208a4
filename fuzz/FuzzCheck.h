#pragma once

#include <QByteArray>
#include <QString>
#include <cstdio>
#include <cstdlib>

// A broken invariant is a finding: say which one and what was seen, then
// abort so libFuzzer saves the input as a crash.
#define FUZZ_CHECK(condition, detail)                                                   \
    do {                                                                                \
        if (!(condition)) {                                                             \
            std::fprintf(stderr, "\nINVARIANT FAILED %s:%d: %s\n  %s\n", __FILE__,      \
                         __LINE__, #condition, QString(detail).toUtf8().constData());   \
            std::abort();                                                               \
        }                                                                               \
    } while (0)

namespace fuzz {

// Readable dump of a text for failure messages: code units in hex beyond ASCII.
inline QString Show(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7f && c != u'"' && c != u'\\')
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out + QLatin1Char('"');
}

} // namespace fuzz
