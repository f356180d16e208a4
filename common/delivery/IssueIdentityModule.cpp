/*
 * Exports readIssueIdentity through a function with C linkage, whose unmangled name can be looked
 * up at run time.
 */
#include "delivery/IssueIdentityModule.h"

#include <type_traits>

// The entry must match the type the launcher casts it to.
static_assert(std::is_same_v<decltype(&hexlore_read_issue_identity),
                             hexlore::delivery::identitymodule::Entry>);

extern "C" Q_DECL_EXPORT bool hexlore_read_issue_identity(const QString &helpFilePath,
                                                          hexlore::delivery::IssueIdentity *identity,
                                                          QString *error)
{
    const auto read = hexlore::delivery::readIssueIdentity(helpFilePath, error);
    // On failure *identity stays untouched; on success it must point to a writable object.
    if (!read)
        return false;
    *identity = *read;
    return true;
}
