#pragma once

#include "ExitStatus.h"

#include <QString>

namespace hexlore::issuegrab {

// Why a run ended without a new issue: what the reader is told and the exit
// status of its kind.
struct Failure
{
    ExitStatus status = kExitOk;
    QString text;

    bool failed() const { return status != kExitOk; }
};

inline Failure NoFailure()
{
    return {};
}

inline Failure Failed(ExitStatus status, const QString &text)
{
    return {status, text};
}

} // namespace hexlore::issuegrab
