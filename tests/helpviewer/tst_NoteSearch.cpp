// Search finds the reader's notes by their words, their passage and their
// topic's title, whatever the case and accents, and any text is a query.
#include "panes/NoteSearch.h"
#include "store/NoteStore.h"

#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>

// Each query row runs against a newly built store of three notes, and the texts of the hits are
// compared with the expected list, order and count included. The texts differ from note to note,
// so a text is enough to tell which note was hit.
class NoteSearchTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void findsNotes_data();
    void findsNotes();
};

void NoteSearchTest::findsNotes_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("found"); // the notes' texts

    QTest::newRow("a word of the note") << "parser" << QStringList{"Used this in the parser."};
    QTest::newRow("case and accents") << "CAFE" << QStringList{"Tried it at the café."};
    // The quotation marks ask for adjacent words: "keep one slot free" holds "slot free", while
    // the note's own text holds neither word.
    QTest::newRow("the passage") << "\"slot free\"" << QStringList{"Tried it at the café."};
    QTest::newRow("the topic's title") << "hex dump" << QStringList{"Used this in the parser."};
    // The first note has "parser" and the second "café". No single note has both, so a search that
    // joined terms with "or" would give two hits here.
    QTest::newRow("every term") << "parser café" << QStringList{};
    QTest::newRow("programmers' token") << "C++17" << QStringList{"Needs C++17."};
    QTest::newRow("nothing") << "zebra" << QStringList{};
    QTest::newRow("only blanks") << "   " << QStringList{};
    QTest::newRow("syntax") << "\" AND OR NEAR( *" << QStringList{};
}

void NoteSearchTest::findsNotes()
{
    QFETCH(QString, query);
    QFETCH(QStringList, found);

    QTemporaryDir dir;
    NoteStore store(dir.filePath(QStringLiteral("notes.json")));
    // QVERIFY returns without a value when it fails, so this lambda must return void.
    const auto add = [&](const QString &title, const QString &quote, const QString &text) {
        Note note;
        note.ns = QStringLiteral("com.brindlecote.hexlore.newsletter");
        note.path = QStringLiteral("/hexlore/page.html");
        note.title = title;
        note.quote = quote;
        note.text = text;
        QVERIFY(store.add(note));
    };
    add(QStringLiteral("Reading a Hex Dump Like a Paragraph"), QString(),
        QStringLiteral("Used this in the parser."));
    add(QStringLiteral("Ring Buffers Without Tears"), QStringLiteral("keep one slot free"),
        QStringLiteral("Tried it at the café."));
    add(QStringLiteral("The Tidy Commit"), QString(), QStringLiteral("Needs C++17."));

    QStringList texts;
    for (const NoteSearch::Hit &hit : NoteSearch::find(store, query)) {
        texts << hit.text;
        // A hit must lead to a help page, hence the scheme check on each one.
        QCOMPARE(hit.url.scheme(), QStringLiteral("qthelp"));
    }
    QCOMPARE(texts, found);
}

HEXLORE_TEST_GUILESS_MAIN(NoteSearchTest)
#include "tst_NoteSearch.moc"
