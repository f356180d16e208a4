#pragma once

#include <QString>
#include <optional>

// Which issue a compiled newsletter file holds, read from the file itself: its
// help namespace, the volume and number the help project named as
// <metaData name="volume" value="7"/> and <metaData name="number" value="3"/>
// (qhelpgenerator keeps them in the file's MetaDataTable), and whether it has
// the new issue's first page, context number 1107 (a keyword id).
//
// The file is opened read-only through SQLite and never written; its schema is
// not trusted (a downloaded file is data), so nothing in it can run.
namespace hexlore::delivery {

inline constexpr int kFirstPageContext = 1107;
// The help namespace every Hexlore newsletter file has.
inline constexpr char kNewsletterNamespace[] = "com.brindlecote.hexlore.newsletter";

struct IssueIdentity {
    QString helpNamespace;
    int volume = 0;
    int number = 0;
    bool hasFirstPage = false;
};

// Nullopt + error when the file cannot be read, is not a help file, or does
// not say which issue it is.
std::optional<IssueIdentity> readIssueIdentity(const QString &helpFilePath, QString *error);

} // namespace hexlore::delivery
