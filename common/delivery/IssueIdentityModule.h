#pragma once

// What the launcher and its issue identity module agree on: the module's
// file name and the one function the launcher looks up in it, which reads
// a help file's identity as readIssueIdentity (IssueIdentity.h) does.

#include "delivery/IssueIdentity.h"

#include <QtGlobal>

namespace hexlore::delivery::identitymodule {

inline constexpr char kFileName[] = "libhexlore-issue-identity.so";
inline constexpr char kEntry[] = "hexlore_read_issue_identity";

// False + error when the file is no help file that says which issue it is.
using Entry = bool (*)(const QString &helpFilePath, IssueIdentity *identity, QString *error);

} // namespace hexlore::delivery::identitymodule

// Defined by the module, found by the launcher under the name kEntry.
extern "C" Q_DECL_EXPORT bool hexlore_read_issue_identity(const QString &helpFilePath,
                                                          hexlore::delivery::IssueIdentity *identity,
                                                          QString *error);
