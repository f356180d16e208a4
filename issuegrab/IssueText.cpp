#include "IssueText.h"

#include <QCoreApplication>
#include <cmath>

namespace hexlore::issuegrab {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("IssueText", text);
}

QString timeLeftText(double seconds)
{
    if (seconds < 60)
        return tr("%1 s left").arg(std::max(1, int(std::ceil(seconds))));
    if (seconds < 3600)
        return tr("%1 min left").arg(int(std::ceil(seconds / 60)));
    return tr("%1 h %2 min left").arg(int(seconds / 3600)).arg(int(std::fmod(seconds, 3600) / 60));
}

} // namespace

QString CheckingText()
{
    return tr("Checking for a new issue\u2026");
}

QString IssueName(int volume, int number)
{
    return tr("Volume %1, Number %2").arg(volume).arg(number);
}

QString IssueLine(int volume, int number, qint64 bytes)
{
    return tr("%1, %2").arg(IssueName(volume, number), SizeText(bytes));
}

QString ReadyText(int volume, int number)
{
    return tr("%1 is ready to read.").arg(IssueName(volume, number));
}

QString LatestText(int volume, int number)
{
    return tr("You have the latest issue (%1).").arg(IssueName(volume, number));
}

QString SizeText(qint64 bytes)
{
    if (bytes < 1000)
        return tr("%1 bytes").arg(bytes);
    // 999,500 bytes and more would round to "1000 KB".
    if (bytes < 999'500)
        return tr("%1 KB").arg(std::max<qint64>(1, (bytes + 500) / 1000));
    if (bytes < 999'950'000)
        return tr("%1 MB").arg(double(bytes) / 1e6, 0, 'f', 1);
    return tr("%1 GB").arg(double(bytes) / 1e9, 0, 'f', 1);
}

QString ProgressText(qint64 received, qint64 total, double bytesPerSecond)
{
    const QString bytes = tr("%1 of %2").arg(SizeText(received), SizeText(total));
    if (!(bytesPerSecond > 0))
        return bytes;
    const double left = double(std::max<qint64>(0, total - received)) / bytesPerSecond;
    return tr("%1, %2/s, %3")
        .arg(bytes, SizeText(qint64(bytesPerSecond)), timeLeftText(left));
}

} // namespace hexlore::issuegrab
