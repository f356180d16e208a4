#pragma once

#include "document/TopicIssues.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

// A note the reader wrote beside a topic. It is kept by the help file's
// namespace and the page's path (TopicAddress), which stay the same when the
// same newsletter is built again, so a note survives a new issue. A note on
// a passage also keeps the passage's text with a little of the text before
// and after it, never a position: a rebuilt page may have moved it.
struct Note
{
    QString id;    // made when the note is added; the same in every copy
    QString ns;
    QString path;  // the page's path as TopicAddress keeps it, without anchor
    QString title; // the topic's title when the note was written
    QString text;
    // The passage, with blanks folded to one space; empty for a note on the
    // whole topic.
    QString quote;
    QString before;
    QString after;
    // The issue the topic belongs to, as the help file said when the note
    // was written; invalid when it said none.
    TopicIssue issue;
    // The passage was not found on the page the last time it was shown.
    bool passageLost = false;
    QDateTime created;
    QDateTime modified;

    bool onPassage() const { return !quote.isEmpty(); }
    // "qthelp://<ns><path>", the address the viewer opens.
    QUrl url() const;
};

// The reader's notes, in one JSON file of their own in the reader's data
// folder ($XDG_DATA_HOME/Brindlecote/hexlore-help-notes.json). The file is
// read when the notes are first asked for, and every change is written to
// the disk before the call returns, atomically. A file that cannot be used
// is reported once: one that does not parse is kept aside under a new name
// and a fresh one started, one that cannot be read is left as it is and
// nothing is written over it. What could be parsed of a damaged file is
// never written back.
//
// The file and the export are the same format (see README):
//   {"format": "hexlore-notes", "version": 1,
//    "notes": [{"id", "namespace", "path", "link", "title", "text",
//               "passage": {"quote", "before", "after"}, "passageLost",
//               "issue": {"volume", "number"},
//               "created", "modified"}]}
class NoteStore : public QObject
{
    Q_OBJECT

public:
    // The reader's file, or a test's own.
    explicit NoteStore(QObject *parent = nullptr);
    explicit NoteStore(const QString &fileName, QObject *parent = nullptr);

    static QString defaultFileName();
    QString fileName() const { return m_fileName; }

    // Every note, in the order they were added.
    const QList<Note> &notes();
    // The notes on one page of one help file.
    QList<Note> notesOn(const QString &ns, const QString &path);
    std::optional<Note> note(const QString &id);

    // Each returns false, after telling the reader, when the change could
    // not be written; the notes are then as they were.
    // add() gives the note its id and times.
    bool add(Note &note);
    bool update(const Note &note);
    bool remove(const QString &id);
    // Several notes whose passages were looked for, in one write.
    bool setPassagesLost(const QList<QPair<QString, bool>> &lost);

    // Writes every note to file in the store's format. False, with the
    // reason, when it could not be written.
    bool exportTo(const QString &file, QString *error) const;
    struct ImportResult
    {
        int added = 0;
        int alreadyThere = 0;
        QString error; // not empty when nothing was imported
    };
    // Adds the notes of an exported file that are not here yet: a note is
    // there when one has its id, or its page, passage and text.
    ImportResult importFrom(const QString &file);

    // The notes of a file's text; none, with the reason, when it is not a
    // notes file or holds a note that makes no sense.
    static std::optional<QList<Note>> parse(const QByteArray &data, QString *why);
    static QByteArray serialize(const QList<Note> &notes);

    // Files larger than this are not notes files: reading one must not hold
    // the viewer up.
    static constexpr qint64 kLargestFile = 16 << 20;

Q_SIGNALS:
    void changed();

private:
    void load();
    bool write(const QList<Note> &notes);
    bool commit(QList<Note> notes);
    qsizetype indexOf(const QString &id) const;

    QString m_fileName;
    QList<Note> m_notes;
    bool m_loaded = false;
    // The file could not be read nor set aside: writing would lose it.
    bool m_untouchable = false;
};
