/*
 * Converts a request to bytes and back with QDataStream, both ways with the same stream version
 * and field order.
 */
#include "handover/HelpRequest.h"

#include "handover/HandOver.h"

#include <QDataStream>
#include <QIODevice>

namespace {
constexpr quint32 kMagic = handover::kRequestMagic;
constexpr auto kStreamVersion = QDataStream::Qt_6_4;
} // namespace

QByteArray HelpRequest::toBytes() const
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setVersion(kStreamVersion);
    // The number is written even when absent, as 0, so only the flag tells context 0 from none.
    // EncodeRequest() builds this layout by hand and must change with it.
    out << kMagic << file << context.has_value() << context.value_or(0);
    return bytes;
}

std::optional<HelpRequest> HelpRequest::fromBytes(const QByteArray &bytes)
{
    QDataStream in(bytes);
    in.setVersion(kStreamVersion);
    quint32 magic = 0;
    HelpRequest request;
    bool hasContext = false;
    qint32 context = 0;
    in >> magic >> request.file >> hasContext >> context;
    // Truncated bytes fail the status check, surplus ones atEnd().
    if (in.status() != QDataStream::Ok || magic != kMagic || !in.atEnd() || request.file.isEmpty())
        return std::nullopt;
    if (hasContext)
        request.context = context;
    return request;
}

QString HelpRequest::describe() const
{
    if (context)
        return QStringLiteral("context %1 of %2").arg(*context).arg(file);
    return QStringLiteral("whole file %1").arg(file);
}
