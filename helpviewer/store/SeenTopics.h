#pragma once

#include <QHash>
#include <optional>
#include <QSet>
#include <QString>
#include <QStringList>

namespace hexlore
{
class SettingsStore;
}

// Which topics of each newsletter the reader has seen, so that a new issue
// can show what it added. Kept per help file's namespace in the viewer's
// settings file, as topic addresses (TopicAddress::stored()), so that a new
// build of the same newsletter finds them again.
//
// A topic counts as seen once the reader has opened it, or when it was in
// the first build of its newsletter the viewer showed: on a first start
// nothing is new. Every topic of a later build that is not seen is new until
// the reader opens it.
//
// The list grows with the archive (about 2,250 topics for twenty years), so
// it is kept compressed in one value: the settings file is read at every
// start. A value that cannot be read counts as none, as on a first start.
class SeenTopics
{
public:
    explicit SeenTopics(hexlore::SettingsStore &store);

    // A build of the newsletter ns with these topics is open: the ones that
    // are new to the reader, in the order given. The first build of a
    // namespace is taken as seen; that is stored by saveFirstIssues(), as a
    // viewer that only shows a topic writes nothing before it closes.
    QStringList newTopics(const QString &ns, const QStringList &topics);

    // The reader opened these topics; stored at once when one of them was
    // not seen yet. True when that was so.
    bool markSeen(const QString &ns, const QStringList &topics);

    // Stores the first builds taken as seen since the last call (the viewer
    // calls it as it closes).
    void saveFirstIssues();

    // The value kept for a set of topics, and back (for the tests: a
    // damaged or hostile value must read as none).
    static QString encode(const QSet<QString> &topics);
    static std::optional<QSet<QString>> decode(const QString &value);

private:
    // The seen topics of ns, read from the file on first use; none when
    // nothing usable is stored.
    std::optional<QSet<QString>> &seen(const QString &ns);
    void save(const QString &ns);

    hexlore::SettingsStore &m_store;
    QHash<QString, std::optional<QSet<QString>>> m_seen;
    // Namespaces whose first build is not stored yet.
    QSet<QString> m_unsaved;
};
