#pragma once

#include <QString>

namespace hexlore {

// The namespace the newsletter's help project gives every issue.
inline constexpr char kNewsletterNamespace[] = "com.brindlecote.hexlore.newsletter";

// The reader's downloaded issue: $XDG_DATA_HOME/Brindlecote/hxlr32.bch. A
// program installed for all users cannot write beside itself, so the
// download program puts new issues here.
QString DownloadedHelpFile();

// The help file the launcher shows: the downloaded issue when it is there and
// opens as a help file of the newsletter, else the one in appFolder (which
// ends in "/"). A damaged or foreign file in the data folder is passed over.
QString ChooseHelpFile(const QString &appFolder);

} // namespace hexlore
