#pragma once

#include <QByteArray>
#include <QString>

namespace hexlore::mailer {

// A mailto: URI (RFC 6068) for a new message: the address, then the subject
// and the body as fields, each left out when empty. Every character but the
// unreserved ones (and the address's "@") is percent-encoded as UTF-8, so no
// text can end a field, start another or reach a shell as syntax; line
// breaks of any kind become CR LF (%0D%0A), as the RFC asks of a body.
QByteArray MailtoUri(const QString &address, const QString &subject, const QString &body);

// Every line break (CR LF, LF or a lone CR) as CR LF.
QString WithCrLf(const QString &text);

} // namespace hexlore::mailer
