// The reader's notes on the disk: what is written comes back, every change is
// on the disk when the call returns, a damaged file is reported once and kept,
// and an export imported (once or twice) gives the same notes.
#include "messages/Messages.h"
#include "store/NoteStore.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

namespace
{

// The JSON test spells this namespace out again inside its expected qthelp link, so the two must
// be changed together.
const QString kNs = QStringLiteral("com.brindlecote.hexlore.newsletter");

// A note on a whole topic: no passage and no issue are set. The id is not set here either; tests
// read it from the same object once the store's add has returned.
Note topicNote(const QString &path, const QString &text)
{
    Note note;
    note.ns = kNs;
    note.path = path;
    note.title = QStringLiteral("Ring Buffers Without Tears");
    note.text = text;
    return note;
}

// The surrounding text is fixed but not empty, so that comparisons through shown() also notice a
// context that was dropped or swapped.
Note passageNote(const QString &path, const QString &quote, const QString &text)
{
    Note note = topicNote(path, text);
    note.quote = quote;
    note.before = QStringLiteral("text before the passage,");
    note.after = QStringLiteral("and the text after it");
    return note;
}

// A file that cannot be opened gives the same empty array as an empty file, so callers compare
// with contents they know.
QByteArray bytesOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Makes the parent folder first, since init() only names the notes' folder and does not create it.
// Existing contents are replaced.
void writeBytes(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(data), data.size());
}

// What a reader sees of a note; ids and times aside.
QStringList shown(const QList<Note> &notes)
{
    // One line per note, in store order, so that a single QCOMPARE covers fields, order and count.
    // A topic note without an issue has five empty fields after its text and so ends in five bars.
    QStringList out;
    for (const Note &note : notes)
        out << QStringList{note.ns, note.path, note.title, note.text, note.quote, note.before,
                           note.after, note.passageLost ? QStringLiteral("lost") : QString(),
                           note.issue.isValid() ? note.issue.text() : QString()}
                   .join(QLatin1Char('|'));
    return out;
}

} // namespace

// Each test, and each data row, works on a notes file in a temporary folder of its own, with the
// store's messages collected in m_messages instead of shown. To learn what is really on the disk,
// tests open a second NoteStore on the same path or read the bytes themselves, as the first
// store's list would only show what it holds in memory.
class NoteStoreTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void notesComeBackFromTheDisk();
    void theFileIsTheDocumentedJson();
    void everyChangeIsOnTheDiskAtOnce();
    void aWriteThatFailsChangesNothing();
    void damagedFileIsReportedOnceAndKept_data();
    void damagedFileIsReportedOnceAndKept();
    void exportImportedGivesTheSameNotes();
    void importMergesWithoutDuplicates();
    void badImportChangesNothing();

private:
    // Lies in a subfolder that does not exist when a test starts, so a first save has to make it.
    QString m_file;
    std::unique_ptr<QTemporaryDir> m_dir;
    QStringList m_messages;
};

// Qt Test calls this before every test function and again before every data row, so neither files
// nor messages carry over from one row to the next.
void NoteStoreTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_file = m_dir->filePath(QStringLiteral("Brindlecote/hexlore-help-notes.json"));
    m_messages.clear();
    // The reporter stays installed beyond this call and captures this object, which is why
    // cleanup() replaces it with an empty one.
    hexlore::SetMessageReporter([this](hexlore::MessageIcon, const QString &, const QString &text) {
        m_messages << text;
    });
}

// Runs after a failed test too. Permissions come back before the folder is deleted; the execute
// bit matters when a row has put a folder at m_file, since a folder cannot be entered without it.
void NoteStoreTest::cleanup()
{
    hexlore::SetMessageReporter({});
    // A folder or file left unreadable must not stop its removal.
    QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_dir.reset();
}

void NoteStoreTest::notesComeBackFromTheDisk()
{
    QList<Note> written;
    {
        // The inner scope ends this store before the next one opens the file, so what is compared
        // later can only have come from the disk.
        NoteStore store(m_file);
        // A file that does not exist yet is an empty store and no damage: the check at the end
        // expects no message at all.
        QVERIFY(store.notes().isEmpty());
        Note a = topicNote(QStringLiteral("/hexlore/ringbuffer.html"),
                           QStringLiteral("Used this in the parser.\nSee also \"hexdump\" & <pre>."));
        // The path is kept percent-encoded: %25, %20 and %23 stand for a percent sign, a blank and
        // a hash. Lookups use this encoded form, while the path of url() is expected decoded, as
        // "/hexlore/100% sure #.html".
        Note b = passageNote(QStringLiteral("/hexlore/100%25%20sure%20%23.html"),
                             QStringLiteral("a \u201cquoted\u201d passage \u00e9\u00e8 \U0001F600"),
                             QStringLiteral("Line one\n\tLine two"));
        Note c = topicNote(QStringLiteral("/hexlore/commits.html"), QStringLiteral("to be deleted"));
        a.issue = {7, 3};
        QVERIFY(store.add(a));
        QVERIFY(store.add(b));
        QVERIFY(store.add(c));
        QVERIFY(!a.id.isEmpty() && a.id != b.id && b.id != c.id);
        a.text = QStringLiteral("Edited.");
        QVERIFY(store.update(a));
        QVERIFY(store.remove(c.id));
        // Copied while the store is alive. Three notes were added and one removed, so two are
        // left, in the order they were added.
        written = store.notes();
        QCOMPARE(written.size(), 2);
    }
    NoteStore again(m_file);
    QCOMPARE(shown(again.notes()), shown(written));
    QCOMPARE(again.notes().at(0).id, written.at(0).id);
    QCOMPARE(again.notes().at(0).text, QStringLiteral("Edited."));
    QCOMPARE(again.notes().at(0).issue, (TopicIssue{7, 3}));
    QVERIFY(!again.notes().at(1).issue.isValid());
    QCOMPARE(again.notesOn(kNs, QStringLiteral("/hexlore/100%25%20sure%20%23.html")).size(), 1);
    // This path does have a note, but under kNs: a lookup has to match the namespace as well as
    // the path.
    QCOMPARE(again.notesOn(QStringLiteral("other.namespace"),
                           QStringLiteral("/hexlore/ringbuffer.html")).size(), 0);
    // The address comes back as the page it was written on.
    QCOMPARE(again.notes().at(1).url().path(), QStringLiteral("/hexlore/100% sure #.html"));
    QVERIFY(m_messages.isEmpty());
}

// Parses the file with Qt's JSON classes instead of a second NoteStore. A key renamed in both the
// writer and the reader would still pass a round trip, but not this test.
void NoteStoreTest::theFileIsTheDocumentedJson()
{
    NoteStore store(m_file);
    Note note = passageNote(QStringLiteral("/hexlore/ringbuffer.html"), QStringLiteral("head == tail"),
                            QStringLiteral("Empty, not full."));
    note.issue = {7, 3};
    QVERIFY(store.add(note));
    const QJsonObject top = QJsonDocument::fromJson(bytesOf(m_file)).object();
    QCOMPARE(top.value(QStringLiteral("format")).toString(), QStringLiteral("hexlore-notes"));
    QCOMPARE(top.value(QStringLiteral("version")).toInt(), 1);
    const QJsonObject kept = top.value(QStringLiteral("notes")).toArray().at(0).toObject();
    QCOMPARE(kept.value(QStringLiteral("namespace")).toString(), kNs);
    QCOMPARE(kept.value(QStringLiteral("path")).toString(), QStringLiteral("/hexlore/ringbuffer.html"));
    QCOMPARE(kept.value(QStringLiteral("link")).toString(),
             QStringLiteral("qthelp://com.brindlecote.hexlore.newsletter/hexlore/ringbuffer.html"));
    QCOMPARE(kept.value(QStringLiteral("title")).toString(), QStringLiteral("Ring Buffers Without Tears"));
    QCOMPARE(kept.value(QStringLiteral("text")).toString(), QStringLiteral("Empty, not full."));
    QCOMPARE(kept.value(QStringLiteral("passage")).toObject().value(QStringLiteral("quote")).toString(),
             QStringLiteral("head == tail"));
    // The whole object is compared, so an additional key in it would fail as well.
    QCOMPARE(kept.value(QStringLiteral("issue")).toObject(),
             (QJsonObject{{QStringLiteral("volume"), 7}, {QStringLiteral("number"), 3}}));
}

void NoteStoreTest::everyChangeIsOnTheDiskAtOnce()
{
    NoteStore store(m_file);
    // Opens a new store at each call while the first one is still open, so a change held back
    // until closing would be missed here and fail the test.
    const auto onDisk = [this] { return NoteStore(m_file).notes(); };
    // Hidden files are listed too, so that a leftover temporary file with a leading dot is
    // noticed.
    const auto onlyTheFile = [this] {
        return QDir(QFileInfo(m_file).absolutePath()).entryList(QDir::Files | QDir::Hidden);
    };
    Note note = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("first"));
    QVERIFY(store.add(note));
    QCOMPARE(shown(onDisk()), shown(store.notes()));
    note.text = QStringLiteral("second");
    QVERIFY(store.update(note));
    QCOMPARE(onDisk().at(0).text, QStringLiteral("second"));
    // A passage looked for and not found is kept as lost.
    Note passage = passageNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("gone"),
                               QStringLiteral("x"));
    QVERIFY(store.add(passage));
    QVERIFY(store.setPassagesLost({{passage.id, true}}));
    // The passage was added second, so it is at index 1 until the first note is removed below.
    QVERIFY(onDisk().at(1).passageLost);
    QVERIFY(store.remove(note.id));
    QCOMPARE(onDisk().size(), 1);
    // Written whole under another name and renamed: nothing else is left.
    QCOMPARE(onlyTheFile(), QStringList{QStringLiteral("hexlore-help-notes.json")});
}

void NoteStoreTest::aWriteThatFailsChangesNothing()
{
    // The notes' folder cannot be made: a file holds its name.
    writeBytes(m_dir->filePath(QStringLiteral("Brindlecote")), "not a folder");
    NoteStore store(m_file);
    Note note = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("lost?"));
    QVERIFY(!store.add(note));
    // The note must not stay in memory either, or the reader would see one that is gone at the
    // next start.
    QVERIFY(store.notes().isEmpty());
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).contains(QDir::toNativeSeparators(m_file)), qPrintable(m_messages.at(0)));
}

void NoteStoreTest::damagedFileIsReportedOnceAndKept_data()
{
    QTest::addColumn<QByteArray>("contents");
    QTest::addColumn<QString>("how");    // "bytes", "unreadable", "folder"
    QTest::addColumn<bool>("setAside");

    // 65,536 bytes from a fixed seed, so every run tests the same ones.
    QByteArray random(64 * 1024, '\0');
    QRandomGenerator generator(4711);
    for (char &c : random)
        c = char(generator.bounded(256));
    QByteArray junk;
    // 10 << 20 is 10,485,760 bytes; the loop appends whole lines until that size is reached or
    // just passed.
    while (junk.size() < 10 << 20)
        junk += "notes note=the text {\"of\": [a, file that is not one\n";
    // Qt Test collects the rows before it calls init(), so m_dir cannot be used here and the valid
    // file gets a folder of its own.
    QTemporaryDir dir;
    NoteStore good(dir.filePath(QStringLiteral("good.json")));
    Note one = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("one"));
    Note two = passageNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("two"),
                           QStringLiteral("two"));
    QVERIFY(good.add(one) && good.add(two));
    const QByteArray valid = bytesOf(good.fileName());
    QJsonObject top = QJsonDocument::fromJson(valid).object();
    QJsonArray notes = top.value(QStringLiteral("notes")).toArray();
    // Only the second note loses its path. The first stays valid, yet the test expects no notes at
    // all: one bad note makes the whole file count as damaged.
    QJsonObject broken = notes.at(1).toObject();
    broken.remove(QStringLiteral("path"));
    notes[1] = broken;
    top.insert(QStringLiteral("notes"), notes);
    QJsonObject badIssue = QJsonDocument::fromJson(valid).object();
    notes = badIssue.value(QStringLiteral("notes")).toArray();
    QJsonObject withIssue = notes.at(0).toObject();
    // The volume is a string where a number belongs; everything else in this file stays valid.
    withIssue.insert(QStringLiteral("issue"),
                     QJsonObject{{QStringLiteral("volume"), QStringLiteral("seven")},
                                 {QStringLiteral("number"), 3}});
    notes[0] = withIssue;
    badIssue.insert(QStringLiteral("notes"), notes);

    QTest::newRow("random bytes") << random << "bytes" << true;
    QTest::newRow("10 MB of junk text") << junk << "bytes" << true;
    QTest::newRow("cut short") << valid.left(valid.size() * 2 / 3) << "bytes" << true;
    QTest::newRow("a note without its page") << QJsonDocument(top).toJson() << "bytes" << true;
    QTest::newRow("an issue that is no number") << QJsonDocument(badIssue).toJson() << "bytes"
                                                << true;
    QTest::newRow("other JSON") << QByteArray("[1, 2, 3]") << "bytes" << true;
    // An existing file of no bytes counts as damaged, unlike a file that is missing.
    QTest::newRow("empty") << QByteArray() << "bytes" << true;
    // In this row and the next the store cannot read anything at that path, so it is expected to
    // leave it in place and refuse to save.
    QTest::newRow("unreadable") << valid << "unreadable" << false;
    QTest::newRow("a folder in its place") << QByteArray() << "folder" << false;
}

void NoteStoreTest::damagedFileIsReportedOnceAndKept()
{
    QFETCH(QByteArray, contents);
    QFETCH(QString, how);
    QFETCH(bool, setAside);
    if (how == QLatin1String("unreadable") && geteuid() == 0)
        QSKIP("root reads a file whatever its permission bits");

    const QString folder = QFileInfo(m_file).absolutePath();
    if (how == QLatin1String("folder")) {
        // Makes a folder with the notes file's own name, so opening it as a file fails.
        QVERIFY(QDir().mkpath(m_file));
    } else {
        writeBytes(m_file, contents);
        if (how == QLatin1String("unreadable"))
            QVERIFY(QFile::setPermissions(m_file, QFileDevice::Permissions()));
    }

    NoteStore store(m_file);
    QVERIFY(store.notes().isEmpty());
    QVERIFY(store.notesOn(kNs, QStringLiteral("/hexlore/issue.html")).isEmpty());
    QVERIFY(!store.note(QStringLiteral("any")));
    // Three different lookups came before this, and together they may report the damage only once.
    QCOMPARE(m_messages.size(), 1);
    QVERIFY2(m_messages.at(0).contains(QDir::toNativeSeparators(m_file)), qPrintable(m_messages.at(0)));

    // The copy set aside is looked for next to the original, by its prefix, as the rest of its
    // name is not fixed.
    const QStringList kept = QDir(folder).entryList({QStringLiteral("hexlore-help-notes.json.unreadable-*")},
                                                    QDir::Files);
    Note note = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("after the damage"));
    if (setAside) {
        QCOMPARE(kept.size(), 1);
        QCOMPARE(bytesOf(QDir(folder).filePath(kept.at(0))), contents);
        QVERIFY(m_messages.at(0).contains(kept.at(0)));
        // A fresh file with this note alone: nothing of the damaged one.
        QVERIFY(store.add(note));
        QCOMPARE(shown(NoteStore(m_file).notes()), shown({note}));
        // Still the one message from before: neither saving the new note nor reading the fresh
        // file back reports anything.
        QCOMPARE(m_messages.size(), 1);
    } else {
        QVERIFY(kept.isEmpty());
        // Left as it is: a note is not written over it.
        QVERIFY(!store.add(note));
        if (how == QLatin1String("folder")) {
            QVERIFY(QFileInfo(m_file).isDir());
        } else {
            // Without this bytesOf() could not open the file and would return an empty array,
            // which differs from the contents written.
            QVERIFY(QFile::setPermissions(m_file, QFile::ReadOwner | QFile::WriteOwner));
            QCOMPARE(bytesOf(m_file), contents);
        }
    }
}

void NoteStoreTest::exportImportedGivesTheSameNotes()
{
    const QString exported = m_dir->filePath(QStringLiteral("exported.json"));
    QList<Note> written;
    {
        NoteStore store(m_file);
        Note a = topicNote(QStringLiteral("/hexlore/ringbuffer.html"), QStringLiteral("topic note"));
        Note b = passageNote(QStringLiteral("/hexlore/hexdump.html"), QStringLiteral("0x1F"),
                             QStringLiteral("passage note"));
        QVERIFY(store.add(a) && store.add(b));
        QString error;
        QVERIFY2(store.exportTo(exported, &error), qPrintable(error));
        written = store.notes();
    }
    // A fresh profile.
    NoteStore fresh(m_dir->filePath(QStringLiteral("fresh/hexlore-help-notes.json")));
    // The target's folder does not exist yet either, so the import has to create it when it saves.
    NoteStore::ImportResult first = fresh.importFrom(exported);
    QVERIFY2(first.error.isEmpty(), qPrintable(first.error));
    QCOMPARE(first.added, 2);
    QCOMPARE(shown(fresh.notes()), shown(written));
    // Read once more through a new store, to show that the import reached the disk and not just
    // the list in memory.
    QCOMPARE(shown(NoteStore(fresh.fileName()).notes()), shown(written));
    // Twice adds nothing.
    NoteStore::ImportResult second = fresh.importFrom(exported);
    QCOMPARE(second.added, 0);
    QCOMPARE(second.alreadyThere, 2);
    QCOMPARE(fresh.notes().size(), 2);
}

void NoteStoreTest::importMergesWithoutDuplicates()
{
    // The same note written in two profiles has two ids but is one note.
    const QString other = m_dir->filePath(QStringLiteral("other.json"));
    NoteStore there(other);
    Note same = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("same words"));
    Note only = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("only there"));
    QVERIFY(there.add(same) && there.add(only));

    NoteStore here(m_file);
    Note mine = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("same words"));
    Note own = topicNote(QStringLiteral("/hexlore/books.html"), QStringLiteral("only here"));
    QVERIFY(here.add(mine) && here.add(own));
    const NoteStore::ImportResult result = here.importFrom(other);
    // Two notes here and two there, one pair with the same words on the same page: one is added,
    // one is counted as present, and three remain.
    QCOMPARE(result.added, 1);
    QCOMPARE(result.alreadyThere, 1);
    QStringList texts;
    for (const Note &note : here.notes())
        texts << note.text;
    // Notes already here keep their places, and the imported one goes to the end.
    QCOMPARE(texts, (QStringList{QStringLiteral("same words"), QStringLiteral("only here"),
                                 QStringLiteral("only there")}));
}

void NoteStoreTest::badImportChangesNothing()
{
    NoteStore store(m_file);
    Note note = topicNote(QStringLiteral("/hexlore/issue.html"), QStringLiteral("mine"));
    QVERIFY(store.add(note));
    const QByteArray before = bytesOf(m_file);
    const QString bad = m_dir->filePath(QStringLiteral("bad.json"));
    // The header is valid and the only note has nothing but an id, so the refusal has to come from
    // checking the note itself.
    writeBytes(bad, R"({"format": "hexlore-notes", "version": 1, "notes": [{"id": "x"}]})");
    // Three ways to fail: a file with an incomplete note, a file that does not exist, and a
    // folder.
    for (const QString &file : {bad, m_dir->filePath(QStringLiteral("missing.json")), m_dir->path()}) {
        const NoteStore::ImportResult result = store.importFrom(file);
        QVERIFY2(!result.error.isEmpty(), qPrintable(file));
        QCOMPARE(result.added, 0);
    }
    // Compared byte by byte, so even a rewrite of the same notes with different bytes would show.
    QCOMPARE(bytesOf(m_file), before);
    // Told by the window, not as a damaged store.
    QVERIFY(m_messages.isEmpty());
}

HEXLORE_TEST_GUILESS_MAIN(NoteStoreTest)
#include "tst_NoteStore.moc"
