#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <optional>

namespace hexlore {

// Asks the help viewer (hexlore-help beside the program) to show the topic
// with the given context number of gHelpFile, owned by gMainWindow.
// Returns false when the viewer could not be started (the user has been told).
bool ShowHelpTopic(qint32 &context);

// Asks the help viewer to show gHelpFile as a whole (its current or first topic).
bool ShowHelpFile();

// The viewer's path, and the arguments of a request (no context: the file as
// a whole).
QString HelpViewerPath();
QStringList HelpViewerArguments(const QString &helpFile, quintptr owner,
                                std::optional<qint32> context);

} // namespace hexlore
