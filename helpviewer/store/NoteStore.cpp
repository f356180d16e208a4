/*
 * Holds the reader's notes as a list that mirrors one JSON file, and checks everything read from
 * outside before it joins that list. The public calls that read or change the list run load()
 * first, since a change made before it would write a list without the notes already on disk. A
 * change is made on a copy, which goes through commit() to write(); m_notes takes the copy only
 * once the disk has it, and then changed() is emitted. parse() serves both the reader's file and
 * an import, serialize() both saving and exporting, so one format covers all four. When load()
 * sets m_untouchable, write() refuses for the rest of the object's life.
 */
#include "store/NoteStore.h"

#include "document/TopicAddress.h"
#include "messages/Messages.h"
#include "settings/SettingsStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QUuid>

namespace
{

// parse() compares this exactly, so a different value here would make load() treat the files
// already written as no notes files and set them aside.
const QString kFormat = QStringLiteral("hexlore-notes");
// parse() refuses a file with a higher number and takes a lower or missing one, which reads as 0.
// Raise it only for a change that older readers must not accept.
constexpr int kVersion = 1;
// A damaged file must not keep the viewer reading forever.
constexpr qsizetype kMostNotes = 100000;

void tell(const QString &text)
{
    hexlore::ReportMessage(hexlore::MessageIcon::Warning, QStringLiteral("Hexlore Help"), text);
}

// Times are stored in UTC to the whole second, so a time read back can differ from the one in
// memory by its milliseconds. An invalid time becomes an empty string, which fromJson() turns back
// into an invalid time.
QString timeText(const QDateTime &time)
{
    return time.isValid() ? time.toUTC().toString(Qt::ISODate) : QString();
}

// The link is written for whoever reads the file elsewhere; fromJson() ignores it and the address
// is always rebuilt from the namespace and path. Optional parts are left out rather than written
// empty, because fromJson() refuses a passage without a quote and an issue without positive
// numbers.
QJsonObject toJson(const Note &note)
{
    QJsonObject object{{QStringLiteral("id"), note.id},
                       {QStringLiteral("namespace"), note.ns},
                       {QStringLiteral("path"), note.path},
                       {QStringLiteral("link"), note.url().toString(QUrl::FullyEncoded)},
                       {QStringLiteral("title"), note.title},
                       {QStringLiteral("text"), note.text},
                       {QStringLiteral("created"), timeText(note.created)},
                       {QStringLiteral("modified"), timeText(note.modified)}};
    if (note.onPassage()) {
        object.insert(QStringLiteral("passage"),
                      QJsonObject{{QStringLiteral("quote"), note.quote},
                                  {QStringLiteral("before"), note.before},
                                  {QStringLiteral("after"), note.after}});
        if (note.passageLost)
            object.insert(QStringLiteral("passageLost"), true);
    }
    if (note.issue.isValid()) {
        object.insert(QStringLiteral("issue"),
                      QJsonObject{{QStringLiteral("volume"), note.issue.volume},
                                  {QStringLiteral("number"), note.issue.number}});
    }
    return object;
}

// A field that must be text when it is there.
bool textField(const QJsonObject &object, const QString &name, QString *out, bool required)
{
    const QJsonValue value = object.value(name);
    // A missing field leaves *out at its default and passes only if it is optional. A JSON null is
    // not missing: it fails the string test below.
    if (value.isUndefined())
        return !required;
    if (!value.isString())
        return false;
    *out = value.toString();
    return true;
}

// Gives a note only if every field present has the right type; one wrong field refuses the whole
// note, and parse() then refuses the whole file.
std::optional<Note> fromJson(const QJsonValue &value)
{
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject object = value.toObject();
    Note note;
    QString created;
    QString modified;
    if (!textField(object, QStringLiteral("id"), &note.id, true)
        || !textField(object, QStringLiteral("namespace"), &note.ns, true)
        || !textField(object, QStringLiteral("path"), &note.path, true)
        || !textField(object, QStringLiteral("text"), &note.text, true)
        || !textField(object, QStringLiteral("title"), &note.title, false)
        || !textField(object, QStringLiteral("created"), &created, false)
        || !textField(object, QStringLiteral("modified"), &modified, false))
        return std::nullopt;
    // The path goes through the address codec as every stored page does.
    const TopicAddress address = TopicAddress::fromStored(note.ns, note.path);
    // A path with an anchor is refused because notes are matched by page: notesOn() compares paths
    // exactly and would miss it.
    if (note.id.isEmpty() || note.ns.isEmpty() || address.isEmpty() || !address.anchor.isEmpty())
        return std::nullopt;
    const QJsonValue passage = object.value(QStringLiteral("passage"));
    // onPassage() goes by the quote alone, so a passage with an empty quote would silently become
    // a note on the whole topic. It is refused instead.
    if (!passage.isUndefined()) {
        if (!passage.isObject())
            return std::nullopt;
        const QJsonObject p = passage.toObject();
        if (!textField(p, QStringLiteral("quote"), &note.quote, true) || note.quote.isEmpty()
            || !textField(p, QStringLiteral("before"), &note.before, false)
            || !textField(p, QStringLiteral("after"), &note.after, false))
            return std::nullopt;
    }
    const QJsonValue lost = object.value(QStringLiteral("passageLost"));
    if (!lost.isUndefined() && !lost.isBool())
        return std::nullopt;
    // A lost flag on a note without a passage means nothing and is dropped.
    note.passageLost = note.onPassage() && lost.toBool();
    const QJsonValue issue = object.value(QStringLiteral("issue"));
    if (!issue.isUndefined()) {
        // toInt() gives 0 for a number that is not whole, so the last comparison turns fractions
        // away: 2.5 passes the range but 2.5 is not 0, while 12 equals 12.
        const auto positive = [](const QJsonValue &v) {
            return v.isDouble() && v.toDouble() >= 1 && v.toDouble() <= 999999
                   && v.toDouble() == double(v.toInt());
        };
        const QJsonObject i = issue.toObject();
        if (!issue.isObject() || !positive(i.value(QStringLiteral("volume")))
            || !positive(i.value(QStringLiteral("number"))))
            return std::nullopt;
        note.issue = {i.value(QStringLiteral("volume")).toInt(),
                      i.value(QStringLiteral("number")).toInt()};
    }
    note.created = QDateTime::fromString(created, Qt::ISODate);
    note.modified = QDateTime::fromString(modified, Qt::ISODate);
    return note;
}

// The same note whatever copy it came from: same page, passage and text.
QString sameness(const Note &note)
{
    return QStringList{note.ns, note.path, note.quote, note.before, note.after, note.text}
        .join(QChar(0x1f));
}

} // namespace

QUrl Note::url() const
{
    return TopicAddress::fromStored(ns, path).url();
}

NoteStore::NoteStore(QObject *parent) : NoteStore(defaultFileName(), parent)
{
}

// Nothing is read here, so trouble with the file is reported at the first use of the notes and not
// while the store is being made.
NoteStore::NoteStore(const QString &fileName, QObject *parent)
    : QObject(parent), m_fileName(fileName)
{
}

QString NoteStore::defaultFileName()
{
    // The reader's data, not settings: $XDG_DATA_HOME, beside the issue.
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
           + QStringLiteral("/Brindlecote/hexlore-help-notes.json");
}

// The reference is to the store's own list, which the next successful change replaces; don't keep
// iterators or references to its notes across one.
const QList<Note> &NoteStore::notes()
{
    load();
    return m_notes;
}

QList<Note> NoteStore::notesOn(const QString &ns, const QString &path)
{
    load();
    QList<Note> found;
    for (const Note &note : std::as_const(m_notes)) {
        if (note.ns == ns && note.path == path)
            found.append(note);
    }
    return found;
}

// The caller gets a copy, so edits to it reach the store only through update().
std::optional<Note> NoteStore::note(const QString &id)
{
    load();
    const qsizetype index = indexOf(id);
    if (index < 0)
        return std::nullopt;
    return m_notes.at(index);
}

qsizetype NoteStore::indexOf(const QString &id) const
{
    for (qsizetype i = 0; i < m_notes.size(); ++i) {
        if (m_notes.at(i).id == id)
            return i;
    }
    return -1;
}

void NoteStore::load()
{
    if (m_loaded)
        return;
    // Set before reading, so a file that fails is tried and reported once, not at each later call.
    m_loaded = true;
    const QFileInfo info(m_fileName);
    // A missing file is simply an empty list. A link whose target is gone does not count as
    // missing: it goes on, fails to open and is left alone.
    if (!info.exists() && !info.isSymLink())
        return;

    QString why;
    QFile file(m_fileName);
    if (info.isDir() || !file.open(QIODevice::ReadOnly)) {
        // Neither readable nor, most likely, movable: leave it alone.
        m_untouchable = true;
        tell(tr("Your notes file %1 could not be read. It is left as it is, and notes will "
                "not be saved until it is repaired or removed.")
                 .arg(QDir::toNativeSeparators(m_fileName)));
        return;
    }
    std::optional<QList<Note>> notes;
    if (file.size() > kLargestFile)
        why = tr("it is too large");
    else
        notes = parse(file.readAll(), &why);
    // Closed before the rename below, which some platforms refuse for an open file.
    file.close();
    if (notes) {
        m_notes = *notes;
        return;
    }

    const QString aside = hexlore::AsideFileName(m_fileName);
    // QFile::rename() never overwrites, so an existing file of that name sends this to the branch
    // below. After a successful rename the list is empty and writing stays allowed; the next
    // change creates the new file.
    if (QFile::rename(m_fileName, aside)) {
        tell(tr("Your notes file %1 could not be read (%2). It has been kept as %3 and a new "
                "one started.")
                 .arg(QDir::toNativeSeparators(m_fileName), why, QDir::toNativeSeparators(aside)));
    } else {
        m_untouchable = true;
        tell(tr("Your notes file %1 could not be read (%2), nor be set aside in its folder. It "
                "is left as it is, and notes will not be saved until it is repaired or removed.")
                 .arg(QDir::toNativeSeparators(m_fileName), why));
    }
}

std::optional<QList<Note>> NoteStore::parse(const QByteArray &data, QString *why)
{
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        *why = tr("it is not a notes file");
        return std::nullopt;
    }
    const QJsonObject top = json.object();
    const QJsonValue notes = top.value(QStringLiteral("notes"));
    if (!json.isObject() || top.value(QStringLiteral("format")).toString() != kFormat
        || !notes.isArray()) {
        *why = tr("it is not a notes file");
        return std::nullopt;
    }
    if (top.value(QStringLiteral("version")).toInt() > kVersion) {
        *why = tr("it was written by a newer version");
        return std::nullopt;
    }
    const QJsonArray array = notes.toArray();
    if (array.size() > kMostNotes) {
        *why = tr("it holds too many notes");
        return std::nullopt;
    }
    QList<Note> result;
    result.reserve(array.size());
    QSet<QString> ids;
    for (const QJsonValue &value : array) {
        std::optional<Note> note = fromJson(value);
        // Duplicate ids are refused because indexOf() finds only the first, leaving the second
        // beyond update() and remove(). The number in the message counts from 1: with two good
        // notes read, the bad one is note 3.
        if (!note || ids.contains(note->id)) {
            *why = tr("note %1 is damaged").arg(result.size() + 1);
            return std::nullopt;
        }
        ids.insert(note->id);
        result.append(*note);
    }
    return result;
}

QByteArray NoteStore::serialize(const QList<Note> &notes)
{
    QJsonArray array;
    for (const Note &note : notes)
        array.append(toJson(note));
    const QJsonObject top{{QStringLiteral("format"), kFormat},
                          {QStringLiteral("version"), kVersion},
                          {QStringLiteral("notes"), array}};
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

// Writes the list it is given, not m_notes, which commit() has yet to replace. The reader is told
// of a failure here, so callers need not report it again.
bool NoteStore::write(const QList<Note> &notes)
{
    if (m_untouchable) {
        tell(tr("The note was not saved: your notes file %1 could not be read, and is left as "
                "it is until it is repaired or removed.")
                 .arg(QDir::toNativeSeparators(m_fileName)));
        return false;
    }
    QDir().mkpath(QFileInfo(m_fileName).absolutePath());
    QSaveFile file(m_fileName);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray data = serialize(notes);
        // QSaveFile replaces the real file only in its commit(); after a short write or a failed
        // commit the old file stays whole.
        if (file.write(data) == data.size() && file.commit())
            return true;
    }
    tell(tr("Hexlore Help could not save your notes to %1: %2.")
             .arg(QDir::toNativeSeparators(m_fileName), file.errorString()));
    return false;
}

bool NoteStore::commit(QList<Note> notes)
{
    if (!write(notes))
        return false;
    m_notes = std::move(notes);
    // Emitted after m_notes is replaced, so a slot that asks for the notes sees the new list.
    Q_EMIT changed();
    return true;
}

bool NoteStore::add(Note &note)
{
    load();
    note.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    note.created = note.modified = QDateTime::currentDateTimeUtc();
    QList<Note> notes = m_notes;
    notes.append(note);
    return commit(std::move(notes));
}

// Replaces the whole stored note, so the caller must pass one with all its fields, usually a
// changed copy from note(). The new modified time goes into the stored note only. An unknown id
// writes nothing.
bool NoteStore::update(const Note &note)
{
    load();
    const qsizetype index = indexOf(note.id);
    if (index < 0)
        return false;
    QList<Note> notes = m_notes;
    notes[index] = note;
    notes[index].modified = QDateTime::currentDateTimeUtc();
    return commit(std::move(notes));
}

bool NoteStore::remove(const QString &id)
{
    load();
    const qsizetype index = indexOf(id);
    if (index < 0)
        return false;
    QList<Note> notes = m_notes;
    notes.removeAt(index);
    return commit(std::move(notes));
}

bool NoteStore::setPassagesLost(const QList<QPair<QString, bool>> &lost)
{
    load();
    QList<Note> notes = m_notes;
    bool changes = false;
    for (const auto &[id, isLost] : lost) {
        const qsizetype index = indexOf(id);
        // Only real differences count, so showing a page whose passages are as before causes no
        // write and no changed(). The modified time stays, since the reader has not edited the
        // note.
        if (index >= 0 && notes[index].onPassage() && notes[index].passageLost != isLost) {
            notes[index].passageLost = isLost;
            changes = true;
        }
    }
    // An unreadable file is not written to for what the page showed.
    if (!changes || m_untouchable)
        return true;
    return commit(std::move(notes));
}

bool NoteStore::exportTo(const QString &fileName, QString *error) const
{
    QSaveFile file(fileName);
    if (file.open(QIODevice::WriteOnly)) {
        const QByteArray data = serialize(m_notes);
        if (file.write(data) == data.size() && file.commit())
            return true;
    }
    *error = file.errorString();
    return false;
}

NoteStore::ImportResult NoteStore::importFrom(const QString &fileName)
{
    load();
    ImportResult result;
    QFile file(fileName);
    if (QFileInfo(fileName).isDir() || !file.open(QIODevice::ReadOnly)) {
        result.error = file.errorString();
        return result;
    }
    if (file.size() > kLargestFile) {
        result.error = tr("it is too large");
        return result;
    }
    const std::optional<QList<Note>> imported = parse(file.readAll(), &result.error);
    if (!imported)
        return result;
    // From here the file is known to be good, and each of its notes is either added or counted as
    // already there.
    result.error.clear();

    QSet<QString> ids;
    QSet<QString> same;
    for (const Note &note : std::as_const(m_notes)) {
        ids.insert(note.id);
        same.insert(sameness(note));
    }
    QList<Note> notes = m_notes;
    for (const Note &note : *imported) {
        if (ids.contains(note.id) || same.contains(sameness(note))) {
            ++result.alreadyThere;
            continue;
        }
        // The sets grow as notes are taken, so two notes in the file with different ids but the
        // same page, passage and text add only the first. Of five notes, with one id known here
        // and one such twin, three are added and two are already there.
        ids.insert(note.id);
        same.insert(sameness(note));
        notes.append(note);
        ++result.added;
    }
    // One write for the whole import: either all the new notes are kept or none, and then added
    // goes back to 0. With nothing new the file is not touched.
    if (result.added > 0 && !commit(std::move(notes))) {
        result.error = tr("your notes file could not be written");
        result.added = 0;
    }
    return result;
}
