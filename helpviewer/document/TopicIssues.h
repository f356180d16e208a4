#pragma once

#include "document/HelpFile.h"

#include <QHash>
#include <QString>

// Which issue of the newsletter a topic belongs to. An issue's topics hang
// under it in the contents: under an entry titled "Volume 7, Number 3" (also
// with text before it, "The New Issue: Volume 7, Number 3"), or under
// "Number 3" inside "Volume 7", as an archive lists them.
struct TopicIssue
{
    int volume = 0;
    int number = 0;

    bool isValid() const { return volume > 0 && number > 0; }
    // "Volume 7, Number 3"
    QString text() const;
    friend bool operator==(const TopicIssue &, const TopicIssue &) = default;
};

// The issue of each page the contents list inside an issue, by the page's
// path as TopicAddress keeps it; a page listed more than once keeps its
// first place.
QHash<QString, TopicIssue> IssuesOfTopics(const QList<HelpFile::ContentsEntry> &contents);
