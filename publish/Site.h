#pragma once

#include "delivery/Feed.h"

#include <QByteArray>
#include <QString>
#include <optional>

// The publisher's static site, as hexlore-publish release keeps it:
//
//   SITE/hexlore-v7n4.bch            the issue files, one name per issue
//   SITE/feeds/v7n4/feed.xml          each release's feed and signature, written
//   SITE/feeds/v7n4/feed.xml.minisig  whole before anything points at them
//   SITE/feeds/current -> v7n4        the one switch
//   SITE/feed.xml         -> feeds/current/feed.xml
//   SITE/feed.xml.minisig -> feeds/current/feed.xml.minisig
//
// A feed and its signature are two files, and two renames can never replace
// both at once: between them, or after a crash between them, a reader would
// find a feed that its signature does not match. So both are written into a
// folder of their own and one rename of the link `current` switches the pair.
// Before it, the old pair is served; after it, the new one; a crash anywhere
// leaves one of the two, whole. (A reader that fetches the feed before the
// switch and the signature after it sees a mismatch and should fetch both
// again.) Web servers follow these links by default; to copy the site to a
// host without links, copy with links followed (rsync -L, cp -L).
namespace hexlore::publish {

class Site
{
public:
    explicit Site(const QString &folder);

    QString folder() const { return m_folder; }
    QString path(const QString &name) const;

    // The feed and signature now served, from the current release folder (or,
    // for a site made otherwise, SITE/feed.xml itself). Empty feed: no feed yet.
    struct Current {
        QByteArray feed;
        QByteArray signature;
        QString feedPath;
    };
    std::optional<Current> readCurrent(QString *error) const;

    // The name of the issue file for an issue inside the site.
    static QString issueFileName(int volume, int number);

    // Writes the release folder, switches `current` to it, makes sure the two
    // top-level links are there, and removes release folders older than the
    // one just replaced.
    bool publish(int volume, int number, const QByteArray &feed, const QByteArray &signature,
                 QString *error);

private:
    QString m_folder;
};

} // namespace hexlore::publish
