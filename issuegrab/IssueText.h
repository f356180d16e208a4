#pragma once

#include <QString>

// The words of the download window, apart from failures (see NetworkFailure
// and the verification steps). Plain functions, so tests can read them.
namespace hexlore::issuegrab {

QString CheckingText();
// "Volume 7, Number 4"
QString IssueName(int volume, int number);
// "Volume 7, Number 4, 2.3 MB": the issue being downloaded.
QString IssueLine(int volume, int number, qint64 bytes);
QString ReadyText(int volume, int number);
QString LatestText(int volume, int number);

// Sizes in the units a reader sees elsewhere (1 MB = 1,000,000 bytes), with
// one decimal from 1 MB on.
QString SizeText(qint64 bytes);
// "1.2 MB of 2.3 MB, 850 KB/s, 2 s left"; without a rate yet, only the bytes.
QString ProgressText(qint64 received, qint64 total, double bytesPerSecond);

} // namespace hexlore::issuegrab
