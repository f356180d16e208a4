#pragma once

// libsodium must be started once before any of its functions; every entry
// point of this library calls this first. False when it could not start (no
// usable random source), which callers turn into an error.
namespace hexlore::delivery::detail {

bool sodiumReady();

} // namespace hexlore::delivery::detail
