#pragma once

#include "GrabView.h"

#include <QString>
#include <memory>

namespace hexlore::issuegrab {

// Loads the download half from beside the executable. Nothing (and error
// set) when the module is missing or not ours.
std::unique_ptr<GrabRun> LoadGrabModule(const QString &folder, GrabView *view, QString *error);

} // namespace hexlore::issuegrab
