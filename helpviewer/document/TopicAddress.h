#pragma once

#include <QString>
#include <QUrl>

// Where a topic is, independent of the file that holds it: the help file's
// namespace, the page's path and its anchor. Bookmarks and the last topic
// read keep it as "path#anchor", percent-encoded, so that a page name holding
// "%", "#", blanks or any letter comes back as the same page; every caller
// goes through this one codec.
struct TopicAddress
{
    QString ns;
    QString path;   // percent-encoded, with its leading '/'
    QString anchor; // percent-encoded, without '#'; empty for none

    static TopicAddress fromUrl(const QUrl &url);
    // A stored "path#anchor" of the help file with namespace ns; empty when
    // stored is not a path.
    static TopicAddress fromStored(const QString &ns, const QString &stored);

    bool isEmpty() const { return path.isEmpty(); }
    // "path#anchor" as kept in the settings file.
    QString stored() const;
    // "qthelp://<ns><path>#<anchor>", the address the viewer opens.
    QUrl url() const;
};
