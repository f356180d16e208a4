/*
 * Defines the shared variables; both strings start out empty.
 */
#include "core/AppState.h"

namespace hexlore {

QString gCommandArg;
QString gHelpFile;
quintptr gMainWindow = 0;

} // namespace hexlore
