// The Copy buttons over a topic's code blocks, and copying a selection of
// code, against the code page of fixtures/whatsnew: what reaches the
// clipboard, how the keyboard reaches a button, where the buttons sit as
// the page scrolls and zooms, and that none of it is printed.
#include "document/HelpDocument.h"
#include "page/CopyCodeButtons.h"
#include "page/HelpBrowser.h"
#include "printing/TopicPrinter.h"

#include "TestEnvironment.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>
#include <QPrinter>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QToolButton>

#include <memory>

namespace {

const QString kCodeHelp = QStringLiteral(CODE_HELP_FILE);
constexpr int kCodePage = 2; // its context number

// The blocks as fixtures/whatsnew/code.html writes them: a blank first line,
// a tab, two non-breaking spaces (&nbsp;) that must come out as blanks, a
// soft hyphen (&shy;) that must go, leading blanks, letters outside ASCII.
const QString kFirstBlock = QString::fromUtf8("\n"
                                              "\tint caf\u00e9 = 1;  // a tab before, two "
                                              "non-breaking spaces here\n"
                                              "    return naive;\n"
                                              "  \u00fcber \u2713 \u65e5\u672c\n");
const QString kSecondBlock = QStringLiteral("second();\n");
const QString kThirdBlock = QStringLiteral("third();\n");

} // namespace

class CopyCodeTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void buttonCopiesItsBlockExactly_data();
    void buttonCopiesItsBlockExactly();
    void selectionCopiesTheSamePlainText_data();
    void selectionCopiesTheSamePlainText();
    void keyboardReachesTheButtons();
    void buttonsFollowScrollingAndZoom();
    void pageWithoutCodeHasNoButtons();
    void buttonsAreNotPrinted();

private:
    QList<QToolButton *> buttons() const { return m_browser->copyButtons()->buttons(); }
    // The block's top right corner in the view, and the button's.
    QRect blockInView(int index) const;

    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<HelpBrowser> m_browser;
    QTemporaryDir m_files;
};

void CopyCodeTest::initTestCase()
{
    QVERIFY(QFile::exists(kCodeHelp));
    m_document = std::make_unique<HelpDocument>(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/collection.qhc"));
    QString reason;
    QVERIFY2(m_document->open(kCodeHelp, &reason), qPrintable(reason));
}

void CopyCodeTest::init()
{
    m_browser = std::make_unique<HelpBrowser>(m_document.get());
    m_browser->resize(560, 200);
    m_browser->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_browser.get()));
    m_browser->showPage(m_document->topicUrl(kCodePage));
    QCOMPARE(m_browser->documentTitle(), QStringLiteral("Code Blocks"));
    QGuiApplication::clipboard()->clear();
}

void CopyCodeTest::cleanup()
{
    m_browser.reset();
}

QRect CopyCodeTest::blockInView(int index) const
{
    const CodeBlock block = m_browser->copyButtons()->blocks().at(index);
    const QTextBlock first = m_browser->document()->findBlockByNumber(block.firstBlock);
    const QRectF rect = m_browser->document()->documentLayout()->blockBoundingRect(first);
    return rect.toAlignedRect().translated(-m_browser->horizontalScrollBar()->value(),
                                           -m_browser->verticalScrollBar()->value());
}

void CopyCodeTest::buttonCopiesItsBlockExactly_data()
{
    QTest::addColumn<int>("block");
    QTest::addColumn<QString>("text");
    QTest::newRow("tabs, blank first line, non-ASCII, nbsp, soft hyphen") << 0 << kFirstBlock;
    QTest::newRow("one line") << 1 << kSecondBlock;
    QTest::newRow("last block of the page") << 2 << kThirdBlock;
}

void CopyCodeTest::buttonCopiesItsBlockExactly()
{
    QFETCH(int, block);
    QFETCH(QString, text);
    QCOMPARE(buttons().size(), 3);
    QToolButton *button = buttons().at(block);
    QCOMPARE(button->text(), QStringLiteral("Copy"));
    QCOMPARE(button->accessibleName(), QStringLiteral("Copy code"));
    button->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QCOMPARE(button->text(), QStringLiteral("Copied"));
    QTRY_COMPARE_WITH_TIMEOUT(button->text(), QStringLiteral("Copy"), 10000);
}

void CopyCodeTest::selectionCopiesTheSamePlainText_data()
{
    QTest::addColumn<QString>("from"); // the selection starts where this does
    QTest::addColumn<QString>("to");   // and ends where this does
    QTest::addColumn<QString>("text");
    // Up to the end of its last line: the newline after it is not selected.
    QTest::newRow("whole first block, from its blank line")
            << QString() << QString::fromUtf8("日本") << kFirstBlock.chopped(1);
    QTest::newRow("across the non-breaking spaces")
            << QStringLiteral("int") << QStringLiteral("// a")
            << QString::fromUtf8("int café = 1;  // a");
    QTest::newRow("over the soft hyphen, from the line before")
            << QStringLiteral("here") << QStringLiteral("ive;")
            << QStringLiteral("here\n    return naive;");
    QTest::newRow("whole second block") << QStringLiteral("second();") << QStringLiteral("();")
                                        << QStringLiteral("second();");
}

void CopyCodeTest::selectionCopiesTheSamePlainText()
{
    QFETCH(QString, from);
    QFETCH(QString, to);
    QFETCH(QString, text);
    // Found in the document, where the non-breaking spaces and the soft
    // hyphen are characters of their own.
    QTextDocument *document = m_browser->document();
    int start = document->findBlockByNumber(m_browser->copyButtons()->blocks().at(0).firstBlock)
                        .position();
    if (!from.isEmpty())
        start = document->find(from).selectionStart();
    const QTextCursor end = document->find(to, start);
    QVERIFY(start >= 0 && !end.isNull());
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(end.selectionEnd(), QTextCursor::KeepAnchor);
    m_browser->setTextCursor(cursor);
    m_browser->setFocus();
    QTest::keyClick(m_browser.get(), Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
}

void CopyCodeTest::keyboardReachesTheButtons()
{
    QApplication::setActiveWindow(m_browser.get());
    QVERIFY(QTest::qWaitForWindowActive(m_browser.get()));
    m_browser->setFocus(Qt::TabFocusReason);
    // Tab goes through the page's links first, then to each button in turn.
    QList<QWidget *> reached;
    for (int press = 0; press < 8 && reached.size() < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (auto *button = qobject_cast<QToolButton *>(QApplication::focusWidget()))
            if (!reached.contains(button))
                reached.append(button);
    }
    QCOMPARE(reached, (QList<QWidget *>{buttons().at(0), buttons().at(1), buttons().at(2)}));
    // The button reached is on the screen, over its block.
    QToolButton *last = buttons().at(2);
    QVERIFY2(m_browser->viewport()->rect().contains(last->geometry()),
             qPrintable(QStringLiteral("button at %1,%2 %3x%4 in a view of %5x%6")
                                .arg(last->x()).arg(last->y()).arg(last->width())
                                .arg(last->height()).arg(m_browser->viewport()->width())
                                .arg(m_browser->viewport()->height())));
    // Enter and Space press it.
    QTest::keyClick(last, Qt::Key_Return);
    QCOMPARE(QGuiApplication::clipboard()->text(), kThirdBlock);
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(last, Qt::Key_Space);
    QCOMPARE(QGuiApplication::clipboard()->text(), kThirdBlock);
    // Shift+Tab goes back.
    QTest::keyClick(last, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), buttons().at(1));
}

void CopyCodeTest::buttonsFollowScrollingAndZoom()
{
    const auto checkPlaces = [this] {
        for (int i = 0; i < buttons().size(); ++i) {
            const QRect block = blockInView(i);
            const QRect button = buttons().at(i)->geometry();
            // At the block's top right, inside the view; over a block of
            // one line lower than itself, centred on it.
            if (!(button.top() >= block.top() - button.height() / 2 && button.top() <= block.top() + 6
                  && button.right() <= qMin(block.right(), m_browser->viewport()->width())
                  && button.right() > qMin(block.right(), m_browser->viewport()->width()) - 20))
                return QStringLiteral("button %1 at %2,%3 %4x%5 for a block at %6,%7 %8x%9")
                        .arg(i)
                        .arg(button.x()).arg(button.y()).arg(button.width()).arg(button.height())
                        .arg(block.x()).arg(block.y()).arg(block.width()).arg(block.height());
        }
        return QString();
    };
    QCOMPARE(checkPlaces(), QString());
    QScrollBar *bar = m_browser->verticalScrollBar();
    QVERIFY2(bar->maximum() > 40, qPrintable(QString::number(bar->maximum())));
    const int before = buttons().at(2)->y();
    bar->setValue(40);
    QTRY_COMPARE(buttons().at(2)->y(), before - 40);
    QCOMPARE(checkPlaces(), QString());

    // Zoom reloads the page: the same buttons, at the blocks' new places.
    const QList<QToolButton *> same = buttons();
    m_browser->setZoom(200);
    QCOMPARE(buttons(), same);
    QTRY_COMPARE(checkPlaces(), QString());
    m_browser->resize(320, 200);
    QTRY_COMPARE(checkPlaces(), QString());
    buttons().at(0)->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), kFirstBlock);
}

void CopyCodeTest::pageWithoutCodeHasNoButtons()
{
    QCOMPARE(buttons().size(), 3);
    m_browser->showPage(m_document->topicUrl(1));
    QCOMPARE(m_browser->documentTitle(), QStringLiteral("Front Page"));
    QVERIFY(buttons().isEmpty());
    QVERIFY(m_browser->viewport()->findChildren<QToolButton *>().isEmpty());
}

void CopyCodeTest::buttonsAreNotPrinted()
{
    QVERIFY(!QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty());
    const QString pdf = m_files.filePath(QStringLiteral("code.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(pdf);
    QString error;
    QVERIFY2(TopicPrinter::render(m_browser->document(), m_browser->documentTitle(), &printer,
                                  &error),
             qPrintable(error));
    QProcess text;
    text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    QVERIFY(text.waitForFinished(60000));
    const QString printed = QString::fromUtf8(text.readAllStandardOutput());
    QVERIFY2(printed.contains(QStringLiteral("second();")), qPrintable(printed));
    QVERIFY2(!printed.contains(QStringLiteral("Copy")), qPrintable(printed));
}

HEXLORE_TEST_MAIN(CopyCodeTest)

#include "tst_CopyCode.moc"
