#include "document/TopicIssues.h"

#include "document/TopicAddress.h"

#include <QCoreApplication>
#include <QRegularExpression>

QString TopicIssue::text() const
{
    return QCoreApplication::translate("TopicIssue", "Volume %1, Number %2").arg(volume).arg(number);
}

QHash<QString, TopicIssue> IssuesOfTopics(const QList<HelpFile::ContentsEntry> &contents)
{
    static const QRegularExpression both(
        QStringLiteral("\\bVolume\\s+(\\d{1,6})\\s*[,:/]?\\s*(?:Number|No\\.?)\\s+(\\d{1,6})\\b"),
        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression volumeOnly(QStringLiteral("^\\s*Volume\\s+(\\d{1,6})\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression numberOnly(QStringLiteral("^\\s*Number\\s+(\\d{1,6})\\s*$"),
                                               QRegularExpression::CaseInsensitiveOption);

    QHash<QString, TopicIssue> issues;
    // What each open entry, from the top down, says of the issue below it.
    QList<TopicIssue> open;
    for (const HelpFile::ContentsEntry &entry : contents) {
        const int depth = qMax(0, entry.depth);
        while (open.size() > depth)
            open.removeLast();
        TopicIssue issue = open.isEmpty() ? TopicIssue() : open.last();
        // A damaged list may skip a level: the missing ones say nothing.
        while (open.size() < depth)
            open.append(issue);
        // Inside an issue, a title naming another ("Volume 3, Number 2
        // Revisited") is an article of this one.
        if (!issue.isValid()) {
            if (const auto m = both.match(entry.title); m.hasMatch())
                issue = {m.captured(1).toInt(), m.captured(2).toInt()};
            else if (const auto v = volumeOnly.match(entry.title); v.hasMatch())
                issue = {v.captured(1).toInt(), 0};
            else if (const auto n = numberOnly.match(entry.title); n.hasMatch() && issue.volume > 0)
                issue.number = n.captured(1).toInt();
        }
        open.append(issue);
        if (!issue.isValid())
            continue;
        const QString path = TopicAddress::fromUrl(entry.url()).path;
        if (!path.isEmpty() && !issues.contains(path))
            issues.insert(path, issue);
    }
    return issues;
}
