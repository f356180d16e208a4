#pragma once

// hexlore-publish's exit statuses, one per kind of failure, so that scripts can
// tell them apart. The manual page (packaging/hexlore-publish.1) lists them;
// keep the two in step.
namespace hexlore::publish {

enum ExitCode : int {
    Ok = 0,
    UsageError = 2,       // unknown command, missing or malformed argument
    CannotRead = 3,       // a project, issue file or key that cannot be read
    ProjectRefused = 4,   // the help project fails its checks
    GeneratorFailed = 5,  // qhelpgenerator missing or failing
    KeyRefused = 6,       // the secret key is not one we can use
    IssueMismatch = 7,    // the issue file is not the issue named on the command line
    NotNewer = 8,         // the issue is not newer than the feed's newest
    SiteRefused = 9,      // the site's feed is damaged or not signed by this key
    CannotWrite = 10,     // writing failed (read-only folder, disk full, ...)
    WouldOverwrite = 11,  // keygen: a key file is already there
};

} // namespace hexlore::publish
