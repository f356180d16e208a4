#pragma once

#include <QString>

namespace hexlore {

// The folder holding the running executable, ending in exactly one separator
// ("/" at the root stays "/"). Callers append a file name directly.
QString AppFolder();

// Pure form of AppFolder(): appends the separator unless the text ends in one.
QString WithTrailingSeparator(const QString &folder);

// True when the path names an existing ordinary, non-hidden file. Names are
// compared exactly ("IssueGrab.exe" is not "issuegrab.exe"); wildcards in the
// file name act as patterns, as a directory listing would take them.
// Folders, hidden files, missing folders and malformed paths give false;
// nothing ever escapes this function.
bool FileExists(const QString &path);

} // namespace hexlore
