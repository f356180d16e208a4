#pragma once

#include <QString>

namespace hexlore {

// Shows the classic run-time error report ("Run-time error 'N':", a blank
// line, the error's text) under the program's title and ends the program.
[[noreturn]] void RunTimeError(int number, const QString &text);

} // namespace hexlore
