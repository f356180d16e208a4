#pragma once

#include <QString>
#include <QStringList>

namespace hexlore {

// Starts a companion program and does not wait for it. The program's path and
// its arguments stay separate and no shell is involved, so blanks, quotes or
// shell characters in the folder cannot change what runs. Returns false with
// a reason the user can read when the program is missing or cannot start.
bool StartProgram(const QString &program, const QStringList &arguments, QString *error = nullptr);

} // namespace hexlore
