#pragma once

// What issuegrab.exe tells whoever started it. The launcher does not look (it
// ends as soon as the program runs); scripts, tests and the man page do. Every
// kind of failure has its own status, and none of them touches the installed
// issue.
namespace hexlore::issuegrab {

enum ExitStatus : int {
    // A new issue was installed, the reader has the latest one already, or
    // another start of the program took over.
    kExitOk = 0,
    // The program could not run at all (no display, a bad command line).
    kExitCannotRun = 1,
    // No network, the host not found, the connection refused, dropped or
    // timed out.
    kExitNetwork = 3,
    // The secure connection failed (certificate, handshake).
    kExitTls = 4,
    // The server answered with an error status, or with something the program
    // refuses: a redirect to plain http, a size beyond the cap, a range that
    // does not match.
    kExitHttp = 5,
    // The feed's signature, the length or SHA-256, or the file's own
    // volume, number or namespace do not check out.
    kExitNotSigned = 6,
    // The data folder cannot be written: disk full, read-only, no permission.
    kExitDisk = 7,
    // The reader cancelled; the part downloaded so far is kept.
    kExitCancelled = 8,
};

} // namespace hexlore::issuegrab
