#pragma once

#include "Failure.h"

#include <QString>
#include <optional>

// Which issue the reader has, whether a downloaded file is the issue the feed
// promised, and putting it in place.
namespace hexlore::issuegrab {

struct IssueNumber
{
    int volume = 0;
    int number = 0;
    auto operator<=>(const IssueNumber &) const = default;
};

// The issue the reader reads now: the downloaded one in the data folder when
// it opens as the newsletter, else the application folder's. Nothing when
// neither does (then any issue is new).
std::optional<IssueNumber> CurrentIssue();

// The downloaded file opens as a help file of the newsletter, holds the first
// page of an issue, and says it is the issue the feed named. name and host
// are for the text.
Failure CheckIssueFile(const QString &path, IssueNumber expected, const QString &name,
                       const QString &host);

// Renames the checked part file over target. The previous file stays linked
// as a backup until the new one is in place, so that at every moment target
// is the old issue or the new one, whole.
Failure InstallIssue(const QString &partPath, const QString &target);

} // namespace hexlore::issuegrab
