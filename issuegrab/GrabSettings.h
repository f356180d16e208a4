#pragma once

#include <QString>
#include <QUrl>
#include <optional>

// Where the program finds the feed and the publisher's key, where the issue is
// installed, and what it tells the launcher through the shared settings file
// (Brindlecote/Hexlore.conf, the launcher's own sections and keys).
namespace hexlore::issuegrab {

inline constexpr char kDefaultFeed[] = "https://www.brindlecote.example/hexlore/feed.xml";
// The base64 line of the publisher's minisign public key. The secret half is
// kept by the publisher, never in the source tree.
inline constexpr char kDefaultPublicKey[] = "RWSDAUMATOQEtBi++EnMzmagZs/8JomJAnDUpF0x4lJPZGzyIQeOayLV";

// The help file's name, here and in the application folder.
inline constexpr char kHelpFileName[] = "hxlr32.bch";
// The namespace every issue of the newsletter carries.
inline constexpr char kNewsletterNamespace[] = "com.brindlecote.hexlore.newsletter";
// The newsletter's first page of a new issue.
inline constexpr int kFirstPageTopic = 1107;

struct Source
{
    QUrl feed;
    QString publicKey;
};

// [Download] Feed and [Download] PublicKey when set, else the built-in ones.
Source ReadSource();

// $XDG_DATA_HOME/Brindlecote, where a downloaded issue is installed.
QString DataFolder();
// The downloaded issue in the data folder (present or not).
QString InstalledIssuePath();
// The application folder's own copy, the one shipped with the program.
QString ShippedIssuePath();

// After an install: the issue counts as unread, and a message topic named by
// the feed becomes the launcher's next "new message". False (the store has
// told the reader) when it could not be written.
bool MarkNewIssue(std::optional<int> messageTopic);
// After "Read It Now", as the launcher does when it shows the new issue.
bool MarkIssueRead();

} // namespace hexlore::issuegrab
