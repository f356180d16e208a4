// The Notes pane lists every note by issue, the newest first, then by topic.
// Which issue a topic is in comes from the contents, as the sample newsletter
// and an archive of many issues title their entries.
#include "document/TopicIssues.h"
#include "panes/NotesPane.h"
#include "store/NoteStore.h"

#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

namespace
{

// Both the entries' URLs and the notes made below carry this namespace, so a page is the same
// topic in the contents and in the store.
const QString kNs = QStringLiteral("com.brindlecote.hexlore.newsletter");

// Puts the file under /hexlore/, so the URL's path for index.html is "/hexlore/index.html".
// IssuesOfTopics keys its result by that path, and the notes below spell their paths the same way.
HelpFile::ContentsEntry entry(int depth, const QString &title, const QString &file)
{
    return {depth, title, QStringLiteral("qthelp://%1/hexlore/%2").arg(kNs, file)};
}

// Each entry's issue as "V.N", or "-" for none.
QString issuesText(const QList<HelpFile::ContentsEntry> &contents)
{
    // The whole list goes in at once, because an entry's issue can come from an entry above it.
    const QHash<QString, TopicIssue> issues = IssuesOfTopics(contents);
    QStringList out;
    for (const HelpFile::ContentsEntry &e : contents) {
        // The lookup is by path, so two entries for one page get the same answer. A path that is
        // not in the hash gives a default TopicIssue, which has to count as invalid to be shown as
        // "-".
        const TopicIssue issue = issues.value(e.url().path());
        out << (issue.isValid() ? QStringLiteral("%1.%2").arg(issue.volume).arg(issue.number)
                                : QStringLiteral("-"));
    }
    return out.join(QLatin1Char(' '));
}

// The tree as text: one line per row, indented by its depth.
QStringList treeText(const QTreeWidget *tree)
{
    QStringList out;
    // The lambda calls itself, which it can do by name through a std::function but not through a
    // plain auto variable. It captures by reference and must not outlive this function.
    std::function<void(const QTreeWidgetItem *, int)> walk = [&](const QTreeWidgetItem *item,
                                                                  int depth) {
        // Two blanks for each level: an issue has none, a topic two and a note four.
        out << QString(depth * 2, QLatin1Char(' ')) + item->text(0);
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i), depth + 1);
    };
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        walk(tree->topLevelItem(i), 0);
    return out;
}

} // namespace

// Tests the two halves apart: first how issues are read from contents, then how the pane groups
// notes once a callback has told it their issues.
class NotesPaneTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with the slot of the same name without _data and runs that slot once for
    // each row added here.
    void issuesFromTheContents_data();
    void issuesFromTheContents();
    void notesByIssueAndTopic();
};

void NotesPaneTest::issuesFromTheContents_data()
{
    // The column names and types must match the QFETCH lines in the test itself, as they are
    // looked up by name at run time.
    QTest::addColumn<QList<HelpFile::ContentsEntry>>("contents");
    QTest::addColumn<QString>("issues");

    // The title at depth 1 gives 7.3 to itself and to the entries at depth 2 below it. "A Message
    // for You" is back at depth 1, which ends the issue.
    QTest::newRow("the sample: an issue's page and its articles")
        << QList{entry(0, "Hexlore Newsletter", "index.html"),
                 entry(1, "The New Issue: Volume 7, Number 3", "issue.html"),
                 entry(2, "Ring Buffers Without Tears", "ringbuffer.html"),
                 entry(2, "The Tidy Commit", "commits.html"),
                 entry(1, "A Message for You", "message.html")}
        << "- 7.3 7.3 7.3 -";
    // Volume and number come from different levels here. "Number 7" below "Volume 4" makes 4.7,
    // which passes on to the article at depth 3, while a volume's own page has no number yet and
    // stays "-". The last article keeps 5.1 from its parent although its title begins like another
    // issue's.
    QTest::newRow("an archive: numbers inside volumes")
        << QList{entry(0, "Hexlore Archive", "index.html"), entry(1, "Volume 4", "v4.html"),
                 entry(2, "Number 7", "v4n7.html"), entry(3, "Lock-Free Queues", "a1.html"),
                 entry(2, "Number 12", "v4n12.html"), entry(3, "Letters", "a2.html"),
                 entry(1, "Volume 5", "v5.html"), entry(2, "Number 1", "v5n1.html"),
                 entry(3, "Volume 3, Number 2 Revisited", "a3.html")}
        << "- - 4.7 4.7 4.12 4.12 - 5.1 5.1";
    QTest::newRow("a number outside any volume names no issue")
        << QList{entry(0, "Number 3", "n3.html"), entry(1, "An Article", "a.html")} << "- -";
    // Neither word counts unless a number follows it. The comma between volume and number may be
    // left out, as the third title shows.
    QTest::newRow("words that only look alike")
        << QList{entry(0, "Volume Control in Qt", "v.html"),
                 entry(1, "Number Formats", "n.html"),
                 entry(0, "Volume 7 Number 3", "v7n3.html")}
        << "- - 7.3";
    // Both Errata entries share one path and so one place in the hash. The second stands below 2.1
    // but still reads 1.1.
    QTest::newRow("a page listed twice keeps its first issue")
        << QList{entry(0, "Volume 1, Number 1", "a.html"), entry(1, "Errata", "errata.html"),
                 entry(0, "Volume 2, Number 1", "b.html"), entry(1, "Errata", "errata.html")}
        << "1.1 1.1 2.1 1.1";
    // The depth jumps from 0 to 3 and then falls to 1. Both entries are still below the one at
    // depth 0, so levels that were skipped must not lose its issue.
    QTest::newRow("a damaged list that skips a level")
        << QList{entry(0, "Volume 2, Number 5", "i.html"), entry(3, "Deep", "deep.html"),
                 entry(1, "Shallow", "s.html")}
        << "2.5 2.5 2.5";
}

void NotesPaneTest::issuesFromTheContents()
{
    QFETCH(QList<HelpFile::ContentsEntry>, contents);
    QFETCH(QString, issues);
    QCOMPARE(issuesText(contents), issues);
}

void NotesPaneTest::notesByIssueAndTopic()
{
    QTemporaryDir dir;
    // The store is declared after the folder that holds its file, so it is destroyed first.
    NoteStore store(dir.filePath(QStringLiteral("notes.json")));
    // The id is left unset here and is read back from the store when a note is removed below. A
    // failed QVERIFY returns from the lambda, not from the test, which goes on but is counted as
    // failed.
    const auto add = [&](const QString &page, const QString &title, const QString &text,
                         TopicIssue issue) {
        Note note;
        note.ns = kNs;
        note.path = QStringLiteral("/hexlore/") + page;
        note.title = title;
        note.text = text;
        note.issue = issue;
        QVERIFY(store.add(note));
    };
    // Written in other issues' files, in no order; the help file now open
    // lists ringbuffer.html under Volume 7, Number 3 whatever the note says.
    add("letters.html", "Letters", "Reply to this one.", {4, 12});
    add("ringbuffer.html", "Ring Buffers Without Tears", "Used this in the parser.", {});
    add("commits.html", "The Tidy Commit", "Squash first.", {7, 3});
    add("lockfree.html", "Lock-Free Queues", "Compare with the ring buffer.", {4, 7});
    // This note says 1.1 and the other one for the page says nothing, yet both must end up under
    // 7.3 because the pane's callback decides.
    add("ringbuffer.html", "Ring Buffers Without Tears", "Power of two sizes.", {1, 1});
    add("lost.html", "A Page From Somewhere", "No issue known.", {});
    add("hexdump.html", "Reading a Hex Dump Like a Paragraph", "Offsets in hex.", {7, 3});
    add("letters2.html", "Letters", "Volume 10 sorts after 9.", {10, 1});

    // The callback stands in for the open help file: it knows one page's issue and otherwise falls
    // back on what the note itself recorded.
    NotesPane pane(&store, [](const Note &note) {
        return note.path == u"/hexlore/ringbuffer.html" ? TopicIssue{7, 3} : note.issue;
    });
    auto *tree = pane.findChild<QTreeWidget *>(QStringLiteral("notesTree"));
    QVERIFY(tree);
    // Issues sort by number, not as text, which would put 10 below 4 and 7. Number 12 comes before
    // 7 within Volume 4 for the same reason. Topics go by title, but the two notes on ring buffers
    // keep the order they were added in, since by text "Power" would come first. Notes without an
    // issue go last.
    QCOMPARE(treeText(tree),
             (QStringList{"Volume 10, Number 1",
                          "  Letters",
                          "    Volume 10 sorts after 9.",
                          "Volume 7, Number 3",
                          "  Reading a Hex Dump Like a Paragraph",
                          "    Offsets in hex.",
                          "  Ring Buffers Without Tears",
                          "    Used this in the parser.",
                          "    Power of two sizes.",
                          "  The Tidy Commit",
                          "    Squash first.",
                          "Volume 4, Number 12",
                          "  Letters",
                          "    Reply to this one.",
                          "Volume 4, Number 7",
                          "  Lock-Free Queues",
                          "    Compare with the ring buffer.",
                          "Other Notes",
                          "  A Page From Somewhere",
                          "    No issue known."}));
    // The first note is chosen, ready for Enter or F2.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Volume 10 sorts after 9."));

    // A change in the store reaches the pane, and a chosen note stays chosen.
    tree->setCurrentItem(tree->topLevelItem(1)->child(1)->child(1));
    // Five headings stood here and, apart from 7.3, each held a single note, so the removal takes
    // a heading along and leaves four. No event loop runs before the next check, so the pane has
    // to follow the store at once.
    QVERIFY(store.remove(store.notes().at(0).id));
    QCOMPARE(tree->topLevelItemCount(), 4);
    // The current row is fetched again and compared by text, so the pane is free to rebuild its
    // items as long as it chooses the same note again.
    QCOMPARE(tree->currentItem()->text(0), QStringLiteral("Power of two sizes."));
}

// The pane is a widget and needs a QApplication, which QTEST_MAIN creates when the widgets module
// is in use.
QTEST_MAIN(NotesPaneTest)
#include "tst_NotesPane.moc"
