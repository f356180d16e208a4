#pragma once

// What a second start and the running viewer agree on, in plain C++ so that
// both SingleInstance/HelpRequest (Qt) and QuickForward (no Qt) use it.

#include <cstdint>

namespace handover {

// The socket's name in the runtime folder.
inline constexpr char kSocketName[] = "hexlore-help.socket";
// A request's first word. Bumped when the layout changes, so an old viewer
// ignores a newer request instead of misreading it.
inline constexpr std::uint32_t kRequestMagic = 0x48584c31; // "HXL1"
// The viewer's answer to a request, so the sender knows it may end.
inline constexpr char kAccepted = '\x06';
// How long a sender waits for that answer: a viewer that has just started
// listening may still be opening its window and help file, slower still
// under a sanitizer or on a busy machine.
inline constexpr int kAnswerMs = 30000;

} // namespace handover
