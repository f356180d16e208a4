#pragma once

#include <QLatin1StringView>

// Every name the launcher and the download program use in the publisher's
// settings file, in one place. (The viewer keeps its own file: see its
// store/ViewerKeys.h.)
namespace hexlore::keys {

// Application names. "A\B" is organisation A, application B.
inline constexpr QLatin1StringView kAppPublisher{"Brindlecote\\Hexlore"};
// The program's title, used for window metrics.
inline constexpr QLatin1StringView kAppTitle{"Hexlore"};

inline constexpr QLatin1StringView kSectionUserInfo{"UserInfo"};
inline constexpr QLatin1StringView kSectionSettings{"Settings"};
inline constexpr QLatin1StringView kSectionWindowMetrics{"Window Metrics"};
inline constexpr QLatin1StringView kSectionDownload{"Download"};

inline constexpr QLatin1StringView kSent{"Sent"};
inline constexpr QLatin1StringView kNewMessage{"NewMessage"};
inline constexpr QLatin1StringView kReadNewIssue{"ReadNewIssue"};
// Where the download program finds the feed, and the key it is signed with;
// built-in defaults when absent.
inline constexpr QLatin1StringView kFeed{"Feed"};
inline constexpr QLatin1StringView kPublicKey{"PublicKey"};

} // namespace hexlore::keys
