#pragma once

#include <QString>

namespace hexlore::issuegrab {

// Starts the help viewer beside this program on the first page of the
// installed issue. False with error set when it cannot be started.
bool StartViewerOnNewIssue(QString *error);

} // namespace hexlore::issuegrab
