#pragma once

#include <QDate>
#include <QString>
#include <optional>

// The signature's trusted comment binds the newest item of the feed, so an old
// feed (signed, but older) cannot be passed off as current, and a feed whose
// top item was edited no longer matches its signature's stamp:
//   hexlore volume=7 number=4 date=2026-12-01
// Exactly that shape: the three fields in that order, single spaces, canonical
// decimals from 1, an ISO date.
namespace hexlore::delivery {

struct IssueStamp {
    int volume = 0;
    int number = 0;
    QDate date;
};

QString formatStamp(const IssueStamp &stamp);
std::optional<IssueStamp> parseStamp(const QString &trustedComment);

} // namespace hexlore::delivery
