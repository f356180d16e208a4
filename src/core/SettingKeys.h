#pragma once

#include <QLatin1StringView>

// Every name the program uses in the settings store, in one place.
namespace hexlore::keys {

// Application names. "A\B" is organisation A, application B.
inline constexpr QLatin1StringView kAppPublisher{"Brindlecote\\Hexlore"};
// The program's title, used for window metrics.
inline constexpr QLatin1StringView kAppTitle{"Hexlore"};

inline constexpr QLatin1StringView kSectionUserInfo{"UserInfo"};
inline constexpr QLatin1StringView kSectionSettings{"Settings"};
inline constexpr QLatin1StringView kSectionWindowMetrics{"Window Metrics"};

inline constexpr QLatin1StringView kSent{"Sent"};
inline constexpr QLatin1StringView kNewMessage{"NewMessage"};
inline constexpr QLatin1StringView kReadNewIssue{"ReadNewIssue"};

} // namespace hexlore::keys
