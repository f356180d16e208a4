/*
 * Turns plain text into the parts of a URI, with line breaks made uniform before the body is
 * encoded.
 */
#include "MailtoUri.h"

namespace hexlore::mailer {

QString WithCrLf(const QString &text)
{
    QString lines = text;
    // Pairs go first; otherwise "\r\n" would turn into two breaks.
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    lines.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return lines;
}

QByteArray MailtoUri(const QString &address, const QString &subject, const QString &body)
{
    QByteArray uri = "mailto:" + address.toUtf8().toPercentEncoding("@");
    // The first field that is written takes "?", the next "&"; with an empty subject the body gets
    // the "?".
    char separator = '?';
    const auto addField = [&](const char *name, const QString &value) {
        if (value.isEmpty())
            return;
        uri += separator;
        uri += name;
        uri += '=';
        uri += value.toUtf8().toPercentEncoding();
        separator = '&';
    };
    addField("subject", subject);
    addField("body", WithCrLf(body));
    return uri;
}

} // namespace hexlore::mailer
