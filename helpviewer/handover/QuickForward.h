#pragma once

// The hand-over of a request to a running viewer, in plain C++ for the
// hexlore-help executable: a process that links Qt pays for mapping and
// relocating a few dozen libraries before main(), more than the rest of a
// hand-over costs. It speaks exactly what SingleInstance and HelpRequest
// speak, and handles only the plain case, the one the launcher produces:
//   hexlore-help [--owner ID] [--context N] [--] FILE
// with FILE a path without ".", ".." or empty parts, not starting with ':'
// or a byte order mark.
// Anything else (help, mistakes, unusual paths or numbers, no runtime
// folder) is declined and left to the viewer's own start-up, which parses
// and forwards with Qt and, if need be, becomes the viewer.

#include <optional>
#include <string>

namespace quickforward {

// The request's bytes as HelpRequest::toBytes() makes them for these
// arguments (argv, program name first), or nothing when they are not of the
// plain form above.
std::optional<std::string> EncodeRequest(int argc, const char *const *argv);

// The folder SingleInstance::defaultFolder() names when it is
// XDG_RUNTIME_DIR as given: an absolute path to a folder of this user's,
// closed to others. Nothing otherwise.
std::optional<std::string> RuntimeFolder();

enum class Delivery {
    Delivered,       // the viewer accepted the request
    NobodyListening, // no viewer there, or it ended before it accepted
    NoAnswer         // a viewer took the connection but did not accept in time
};

// Sends the request over the socket and waits up to answerMs for the
// viewer's acceptance. A viewer too busy to take the connection (its
// backlog full) is waited for up to connectMs, and counts as nobody
// listening after that.
Delivery DeliverRequest(const std::string &socketPath, const std::string &request, int connectMs,
                        int answerMs);

// The executable's quick attempt: no waiting for a busy viewer. False when
// the request was not accepted; the caller then goes the long way.
bool Deliver(const std::string &socketPath, const std::string &request, int answerMs);

} // namespace quickforward
