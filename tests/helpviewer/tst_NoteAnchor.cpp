// A note's passage found again by its text: in the page it was written on,
// in a rebuilt page where it moved or was laid out anew, at the right one of
// several places that hold the same words, and not at all once it is gone.
#include "page/PassageAnchor.h"

#include "TestEnvironment.h"

#include <QApplication>
#include <QTest>
#include <QTextDocument>

namespace
{

const QString kPage = QStringLiteral(
    "<h1>Ring Buffers Without Tears</h1>"
    "<p>A ring buffer is empty when head equals tail.</p>"
    "<pre>if (head == tail)\n\treturn EMPTY;</pre>"
    "<p>It is full when the next head equals tail; one slot stays free, so that "
    "empty and full differ.</p>"
    "<p>Some readers keep a count instead.</p>");

// The selection of text in document, its first occurrence after from.
QTextCursor select(QTextDocument &document, const QString &text, int from = 0)
{
    return document.find(text, from);
}

} // namespace

class NoteAnchorTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void passageIsFoundAgain_data();
    void passageIsFoundAgain();
    void contextPicksAmongEqualPassages();
    void goneOrEmptyPassageIsNotFound();
};

void NoteAnchorTest::passageIsFoundAgain_data()
{
    QTest::addColumn<QString>("selected");
    QTest::addColumn<QString>("rebuilt");
    QTest::addColumn<QString>("expected"); // the document's text at the place found

    QTest::newRow("same page") << "head equals tail" << kPage << "head equals tail";
    QTest::newRow("moved down the page")
        << "Some readers keep a count"
        << QStringLiteral("<h1>Ring Buffers</h1><p>A new first paragraph, and another.</p>")
               + kPage
        << "Some readers keep a count";
    QTest::newRow("moved to another paragraph, new line breaks")
        << "one slot stays free, so that empty and full differ"
        << QStringLiteral("<h1>Ring Buffers Without Tears</h1><p>Note: one slot stays free,<br>"
                          "so that empty&nbsp;and full differ.</p>")
        << "one slot stays free,\u2028so that empty\u00a0and full differ";
    QTest::newRow("across paragraphs")
        << "equals tail.\u2029if (head"
        << kPage
        << "equals tail.\u2029if (head";
    QTest::newRow("code with a tab") << "return EMPTY" << kPage << "return EMPTY";
}

void NoteAnchorTest::passageIsFoundAgain()
{
    QFETCH(QString, selected);
    QFETCH(QString, rebuilt);
    QFETCH(QString, expected);

    QTextDocument original;
    original.setHtml(kPage);
    // A selection across a paragraph is made by positions, as a reader drags.
    QTextCursor selection;
    if (selected.contains(QChar::ParagraphSeparator)) {
        const QString plain = original.toPlainText();
        const qsizetype at = plain.indexOf(QStringLiteral("equals tail."));
        selection = QTextCursor(&original);
        selection.setPosition(int(at));
        selection.setPosition(int(at + selected.size()), QTextCursor::KeepAnchor);
    } else {
        selection = select(original, selected);
    }
    QVERIFY(!selection.isNull());
    const Passage passage = PassageAnchor::capture(selection);
    QVERIFY(!passage.isEmpty());
    QVERIFY(passage.before.size() <= PassageAnchor::kContext);
    QVERIFY(passage.after.size() <= PassageAnchor::kContext);

    QTextDocument page;
    page.setHtml(rebuilt);
    const QTextCursor found = PassageAnchor::locate(&page, passage);
    QVERIFY(!found.isNull());
    QCOMPARE(found.selectedText(), expected);
}

void NoteAnchorTest::contextPicksAmongEqualPassages()
{
    QTextDocument original;
    original.setHtml(kPage);
    // The second "equals tail", in the paragraph on a full buffer.
    const QTextCursor second = select(original, QStringLiteral("equals tail"),
                                      select(original, QStringLiteral("equals tail")).selectionEnd());
    const Passage passage = PassageAnchor::capture(second);
    QCOMPARE(passage.quote, QStringLiteral("equals tail"));

    QTextDocument page;
    page.setHtml(kPage);
    const QTextCursor found = PassageAnchor::locate(&page, passage);
    QCOMPARE(found.selectionStart(), second.selectionStart());

    // In a rebuilt page, with a third copy in front, the same one again.
    QTextDocument rebuilt;
    rebuilt.setHtml(QStringLiteral("<p>Whatever equals tail here.</p>") + kPage);
    const QTextCursor again = PassageAnchor::locate(&rebuilt, passage);
    QVERIFY(!again.isNull());
    QVERIFY(rebuilt.toPlainText().mid(again.selectionEnd(), 8) == QStringLiteral("; one sl"));
}

void NoteAnchorTest::goneOrEmptyPassageIsNotFound()
{
    QTextDocument original;
    original.setHtml(kPage);
    const Passage passage = PassageAnchor::capture(select(original, QStringLiteral("keep a count")));
    QTextDocument rebuilt;
    rebuilt.setHtml(QStringLiteral("<p>Some readers keep a counter instead.</p>"));
    QVERIFY(!PassageAnchor::locate(&rebuilt, passage).isNull());
    rebuilt.setHtml(QStringLiteral("<p>Some readers count.</p>"));
    QVERIFY(PassageAnchor::locate(&rebuilt, passage).isNull());
    QVERIFY(PassageAnchor::locate(&rebuilt, Passage{}).isNull());
    // Blanks alone are no passage.
    QTextCursor blanks(&original);
    blanks.setPosition(original.toPlainText().indexOf(u' '));
    blanks.setPosition(blanks.position() + 1, QTextCursor::KeepAnchor);
    QVERIFY(PassageAnchor::capture(blanks).isEmpty());
}

HEXLORE_TEST_MAIN(NoteAnchorTest)
#include "tst_NoteAnchor.moc"
