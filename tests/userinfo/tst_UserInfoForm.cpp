/*
 * Drives the real form with key presses, clicks and focus changes, then reads back its widgets and
 * the result of values(). QTest calls init() and cleanup() around each test function and each data
 * row, so every row starts from a newly built form. The tables name controls by object name, which
 * makes those names part of what is tested. Tests that depend on focus or real visibility call
 * showActive() first, and those about the survey boxes click Next before that. For modal showings
 * the action is queued before the call that blocks.
 */
#include "ModalCatcher.h"
#include "TestEnvironment.h"
#include "core/Twips.h"
#include "userinfo/MultiLineTextBox.h"
#include "userinfo/TextBox.h"
#include "userinfo/UserInfo.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QStyleOptionFrame>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>

using namespace hexlore;

namespace {

// The publisher's address, as the reader sees it on the form.
const QString kPublisherStreet = QStringLiteral("27 Quillwright Lane");
const QString kPublisherCity = QStringLiteral("Brindlecote, OR 97999");
const QString kPublisherEmail = QStringLiteral("info@hexlore.example");

// Scales each of the four numbers by itself. A width is therefore not the difference of two scaled
// edges, which could round to another pixel.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(TwipsToPixels(left), TwipsToPixels(top), TwipsToPixels(width),
                 TwipsToPixels(height));
}

// What a control shows as its text, whatever its kind.
QString textOf(const QWidget *w)
{
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->text();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return g->title();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<const MultiLineTextBox *>(w))
        return m->text();
    // A marker that no row expects: a control of a kind not handled above fails the comparison,
    // where an empty string would match the rows without text.
    return QStringLiteral("<no text>");
}

QString selectedTextOf(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->selectedText();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w)) {
        // QTextCursor joins paragraphs with U+2029, while the box reports its text with CR LF.
        // Without the replacement, a full selection of two lines would not equal the text.
        QString s = m->textCursor().selectedText();
        return s.replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
    }
    return QString();
}

} // namespace

class UserInfoFormTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void designedControls_data();
    void designedControls();
    void formItself();
    void captionsFitTheirControls();

    void selectAllOnFocus_data();
    void selectAllOnFocus();
    void typingReplacesPlaceholder();
    void mailListFollowsAtSign();
    void enterInEmailBreaksTheLine();
    void nextThenBackKeepsAnswers();
    void focusOrder_data();
    void focusOrder();
    void lengthLimits_data();
    void lengthLimits();

    void doneWithoutArgumentOnlyCloses();
    void everyShowingStartsAfresh();

    void screenshots();

private:
    // Owned by the test and not by a parent widget; null outside a running test.
    UserInfo *form = nullptr;
    void showActive();
};

void UserInfoFormTest::init()
{
    form = new UserInfo;
}

void UserInfoFormTest::cleanup()
{
    delete form;
    form = nullptr;
}

void UserInfoFormTest::showActive()
{
    form->show();
    QApplication::setActiveWindow(form);
    // Focus only settles once the window is active, so the tests wait here before they ask for
    // focusWidget() or send Tab.
    QVERIFY(QTest::qWaitForWindowActive(form));
}

void UserInfoFormTest::designedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // Hides the member of the same name: inside this function, form is the object name of the
    // container and not the widget.
    const QString form = QStringLiteral("UserInfo");
    const QString f1 = QStringLiteral("Frame1");
    const QString f2 = QStringLiteral("Frame2");
    // Fills the Tag column when a later argument has to be given. A control without the property
    // yields an empty string too, and QString compares null and empty as equal.
    const QString none;
    // The object name serves both as the row's name and as the key for the lookup. The last three
    // columns have defaults, so a row spells them out only as far as the last one that differs.
    auto row = [](const QString &name, const QString &container, QRect twips, const QString &text,
                  const QString &tag = QString(), bool enabled = true, bool visible = true) {
        QTest::newRow(qPrintable(name))
            << name << container << twips << text << tag << enabled << visible;
    };
    // Rectangles as QRect(left, top, width, height) in twips.
    row("Label11", form, {525, 0, 7800, 315}, "Hexlore User Info Form");
    row("Company", form, {120, 360, 5655, 375}, "Company");
    row("DayPhone", form, {5805, 360, 2900, 375}, "Phone With Area Code");
    row("FirstName", form, {120, 720, 2775, 375}, "First Name");
    row("LastName", form, {2880, 720, 2895, 375}, "Last Name");
    row("FaxPhone", form, {5805, 720, 2900, 375}, "Fax Phone With Area Code");
    row("Address", form, {120, 1080, 5655, 375}, "Address");
    row("EMAIL", form, {5805, 1080, 2895, 375}, "Your InterNet E-Mail Address");
    row("City", form, {120, 1440, 2325, 375}, "City");
    row("State", form, {2430, 1440, 615, 375}, "State");
    row("Zip", form, {3030, 1440, 1275, 375}, "Zip");
    row("Country", form, {4290, 1440, 1785, 375}, "Country");
    // Disabled at start because the placeholder in EMAIL contains no @.
    row("chkMailList", form, {6180, 1560, 2685, 225}, "Put Me On The E-Mail List!", none, false);
    // A single & in a group box title marks an access key, so a visible ampersand is stored
    // doubled, and title() returns it that way.
    row("Frame2", form, {150, 1830, 8520, 3285}, "VB && OS Information (Not Required)");
    // Lies almost exactly over Frame2. The two are the pages of the survey, and one is hidden
    // while the other shows.
    row("Frame1", form, {165, 1830, 8520, 3285}, "Other Information (Not Required)", none, true,
        false);
    row("PrintOrder", form, {420, 5130, 1785, 345}, "&Print");
    row("cmdClipBoard(0)", form, {2490, 5130, 1785, 345}, "&Copy To Clipboard");
    row("cmdClipBoard(1)", form, {4560, 5130, 1785, 345}, "&E-Mail Now!");
    row("Cancel", form, {6660, 5130, 1785, 345}, "&Done");
    row("Label14", form, {180, 5520, 2625, 975},
        "Please Mail This Form To:\nHexlore\n" + kPublisherStreet + "\n" + kPublisherCity);
    row("Label2", form, {3120, 5520, 2625, 975}, "E-Mail Info To:\n" + kPublisherEmail);
    row("lblSystemInfo", form, {165, 6525, 8565, 300}, "", none, true, false);

    row("Label1(3)", f2, {150, 330, 4095, 255}, "What version(s) of VB do you use frequently?");
    row("chkVBVer(0)", f2, {270, 690, 1545, 285}, "VB 3.0", "3.0");
    row("chkVBVer(1)", f2, {1890, 690, 1545, 285}, "VB 4.0 16-bit", "4.0-16");
    row("chkVBVer(2)", f2, {3510, 690, 1545, 285}, "VB 4.0 32-bit", "4.0-32");
    row("Label1(2)", f2, {120, 1230, 4095, 255}, "What Operation Systems Do You Use?");
    row("chkOS(0)", f2, {270, 1560, 1545, 285}, "Windows 3.1", "WIN31");
    row("chkOS(1)", f2, {1890, 1560, 1545, 285}, "Win NT 3.5", "WINNT35");
    row("chkOS(2)", f2, {3510, 1560, 1545, 285}, "Win 95", "WIN95");
    row("chkOS(3)", f2, {5130, 1560, 1545, 285}, "Win NT 4.0", "WINNT40");
    row("cmdNext(1)", f2, {6990, 150, 1395, 375}, "&Next >>>");

    // Page 2 is hidden at start, so its controls are too.
    row("Label1(0)", f1, {150, 330, 8295, 255},
        "What Types Of Programs Have You Written (or plan to write) with VB?", none, true, false);
    row("txtInfo(0)", f1, {120, 600, 8325, 975}, "", none, true, false);
    row("Label1(1)", f1, {120, 1650, 8295, 255},
        "Do You Have Any Suggestions/Comments For Hexlore?", none, true, false);
    row("txtInfo(1)", f1, {120, 1890, 8325, 1275}, "", none, true, false);
    row("cmdNext(0)", f1, {6990, 150, 1395, 375}, "<<< &Back", none, true, false);
}

void UserInfoFormTest::designedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    QFETCH(QString, text);
    QFETCH(QString, tag);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    const auto found = form->findChildren<QWidget *>(name);
    // The search goes through all levels, so this also catches two controls sharing a name in
    // different containers.
    QCOMPARE(found.size(), 1);
    const QWidget *w = found.first();
    QCOMPARE(w->parentWidget()->objectName(), container);
    // Geometry is relative to the parent, so the rectangles of controls inside a frame count from
    // the frame's corner and not from the form's.
    QCOMPARE(w->geometry(), twipsRect(twips.x(), twips.y(), twips.width(), twips.height()));
    QCOMPARE(textOf(w), text);
    QCOMPARE(w->property("Tag").toString(), tag);
    QCOMPARE(w->isEnabled(), enabled);
    // The form has not been shown here, so isVisible() would be false throughout. isVisibleTo()
    // tells what would appear if the form were shown, and is false for the children of a hidden
    // frame as well.
    QCOMPARE(w->isVisibleTo(form), visible);
    if (auto *check = qobject_cast<const QCheckBox *>(w))
        QVERIFY(!check->isChecked());
}

void UserInfoFormTest::formItself()
{
    QCOMPARE(form->size(), QSize(590, 433));
    // Equal limits mean the user cannot resize the form.
    QCOMPARE(form->minimumSize(), form->maximumSize());
    QVERIFY(form->windowTitle().isEmpty());
    QVERIFY(!(form->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
    QVERIFY(!form->windowIcon().isNull());
    QVERIFY(form->windowIcon().availableSizes().contains(QSize(32, 32)));

    QCOMPARE(form->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    QVERIFY(form->font().bold());
    QCOMPARE(form->font().pointSizeF(), 8.25);
    QCOMPARE(form->Label11->font().pointSizeF(), 12.0);
    QVERIFY(form->Label11->font().bold());
    for (const auto *box : form->txtInfo) {
        QCOMPARE(box->font().pointSizeF(), 8.25);
        QVERIFY(!box->font().bold());
        // QFontInfo describes the font actually found, not the one asked for, so a missing family
        // replaced by a proportional one fails here.
        QVERIFY(QFontInfo(box->font()).fixedPitch());
    }
    QCOMPARE(form->Company->palette().color(QPalette::Base), QColor(Qt::white));
    QCOMPARE(form->EMAIL->palette().color(QPalette::Base), QColor(Qt::white));
    // The casts give the list a single element type; with different pointer types it could not be
    // deduced.
    for (const QWidget *w : {static_cast<QWidget *>(form->Frame1), static_cast<QWidget *>(form->Frame2),
                             static_cast<QWidget *>(form->Label11)})
        QCOMPARE(w->palette().color(QPalette::Window), QColor(0xC0, 0xC0, 0xC0));
    // Compared with the application's palette instead of a fixed colour, since this background
    // follows the palette in use.
    QCOMPARE(form->Label14->palette().color(QPalette::Window),
             QApplication::palette().color(QPalette::Base));

    // Access keys of the six buttons.
    const QList<std::pair<QAbstractButton *, const char *>> keys{
        {form->PrintOrder, "Alt+P"}, {form->cmdClipBoard[0], "Alt+C"},
        {form->cmdClipBoard[1], "Alt+E"}, {form->Cancel, "Alt+D"},
        {form->cmdNext[1], "Alt+N"}, {form->cmdNext[0], "Alt+B"}};
    // Qt takes the shortcut from the & in the caption, as in "<<< &Back" for Alt+B, so rewording a
    // caption can move or drop its access key.
    for (const auto &[button, key] : keys)
        QCOMPARE(button->shortcut(), QKeySequence(QLatin1String(key)));

    // Limits: only Country and the two survey boxes.
    QCOMPARE(form->Country->maxLength(), 50);
    // 32767 is the default of QLineEdit, which shows that no limit was set on these boxes.
    for (const auto *box : {form->Company, form->FirstName, form->DayPhone, form->Zip})
        QCOMPARE(box->maxLength(), 32767);
    // In this box 0 stands for no limit: the length test pastes 1000 characters into it and gets
    // them all back.
    QCOMPARE(form->EMAIL->maxLength(), 0);
    QCOMPARE(form->txtInfo[0]->maxLength(), 300);
    QCOMPARE(form->txtInfo[1]->maxLength(), 370);

    // The address labels carry the publisher's address, one item per line.
    QCOMPARE(form->Label14->text().split(QLatin1Char('\n')),
             QStringList({"Please Mail This Form To:", "Hexlore", kPublisherStreet,
                          kPublisherCity}));
    QCOMPARE(form->Label2->text().split(QLatin1Char('\n')),
             QStringList({"E-Mail Info To:", kPublisherEmail}));
}

// Every caption and placeholder is whole on screen, at whatever scale the
// test runs (the suite runs once at 100 % and once at 200 %).
void UserInfoFormTest::captionsFitTheirControls()
{
    showActive();
    for (QWidget *frame : {static_cast<QWidget *>(form->Frame1), static_cast<QWidget *>(form->Frame2)}) {
        // Frame2 is still up during the first pass, so both pages are measured then. That changes
        // nothing, because a control is held against its own size and not against what covers it.
        // The second pass runs with Frame1 hidden again.
        frame->show();
        const auto controls = form->findChildren<QWidget *>();
        for (const QWidget *w : controls) {
            // Qt's own helper widgets, such as the viewport of a scroll area, are children too.
            // They have no name or one starting with qt_, and are passed over with the hidden
            // controls.
            if (!w->isVisible() || w->objectName().isEmpty() || w->objectName().startsWith("qt_"))
                continue;
            const QString what = w->objectName();
            if (auto *line = qobject_cast<const QLineEdit *>(w)) {
                // QLineEdit keeps its own initStyleOption() protected, so the fields the style
                // needs to work out the text area are filled in by hand.
                QStyleOptionFrame opt;
                opt.initFrom(line);
                opt.rect = line->rect();
                opt.lineWidth = line->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &opt, line);
                const QRect contents =
                    line->style()->subElementRect(QStyle::SE_LineEditContents, &opt, line);
                const int room = contents.width() - 4; // QLineEdit's own side margins
                // Measures the text against the area inside the frame and margins. With contents
                // 100 px wide, for example, the text may take 96.
                QVERIFY2(line->fontMetrics().horizontalAdvance(line->text()) <= room, qPrintable(what));
                QVERIFY2(line->fontMetrics().height() <= contents.height(), qPrintable(what));
            } else if (auto *box = qobject_cast<const MultiLineTextBox *>(w)) {
                const QTextLayout *layout = box->document()->firstBlock().layout();
                // More than one line would mean that the first paragraph had wrapped, so its text
                // is wider than the box.
                QVERIFY2(layout->lineCount() <= 1, qPrintable(what));
            } else if (!qobject_cast<const QLabel *>(w) || !static_cast<const QLabel *>(w)->wordWrap()) {
                // Word-wrapped labels are left out, as they can take another line instead of more
                // width. For the others the minimum hint is the room needed by the caption
                // together with any frame or indicator.
                const QSize needed = w->minimumSizeHint();
                QVERIFY2(needed.width() <= w->width(),
                         qPrintable(QStringLiteral("%1 needs %2 px, has %3")
                                        .arg(what).arg(needed.width()).arg(w->width())));
                // A label must grant its full hinted height. Buttons and check boxes only have to
                // be as tall as their font, without the padding in their hint, and group boxes are
                // held to width alone.
                if (qobject_cast<const QLabel *>(w))
                    QVERIFY2(needed.height() <= w->height(), qPrintable(what));
                else if (!qobject_cast<const QGroupBox *>(w))
                    QVERIFY2(w->fontMetrics().height() <= w->height(), qPrintable(what));
            }
        }
        frame->hide();
    }
}

void UserInfoFormTest::selectAllOnFocus_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("selects");
    // These eleven select their text on focus; the two survey boxes added below must not, so that
    // an answer is not typed over on return.
    for (const char *name : {"Company", "FirstName", "LastName", "Address", "City", "State", "Zip",
                             "Country", "DayPhone", "FaxPhone", "EMAIL"})
        QTest::newRow(name) << QString::fromLatin1(name) << true;
    QTest::newRow("txtInfo(0)") << QStringLiteral("txtInfo(0)") << false;
    QTest::newRow("txtInfo(1)") << QStringLiteral("txtInfo(1)") << false;
}

void UserInfoFormTest::selectAllOnFocus()
{
    QFETCH(QString, name);
    QFETCH(bool, selects);
    form->cmdNext[1]->click(); // page 2, so the survey boxes can take the focus
    showActive();
    auto *box = form->findChild<QWidget *>(name);
    QVERIFY(box);
    // A text of two lines where the box allows it, so the whole of it counts.
    if (auto *multi = qobject_cast<MultiLineTextBox *>(box))
        multi->setText(QStringLiteral("first line\r\nsecond"));
    // Read back from the box after any change, so the comparison uses the box's own line breaks.
    // The boxes not changed above still hold their placeholder.
    const QString whole = textOf(box);
    // The focus has to go elsewhere first: setting it on a widget that already has it, as Company
    // does at open, sends no focus event and would test nothing.
    form->Cancel->setFocus(Qt::TabFocusReason);
    box->setFocus(Qt::TabFocusReason);
    QVERIFY(box->hasFocus());
    QCOMPARE(selectedTextOf(box), selects ? whole : QString());
    // Focus that comes by other means (a click, the program) selects as well.
    form->Cancel->setFocus(Qt::TabFocusReason);
    box->setFocus(Qt::OtherFocusReason);
    QCOMPARE(selectedTextOf(box), selects ? whole : QString());
}

void UserInfoFormTest::typingReplacesPlaceholder()
{
    showActive();
    // Company has the focus at open with its placeholder selected.
    QCOMPARE(QApplication::focusWidget(), form->Company);
    QCOMPARE(form->Company->selectedText(), QStringLiteral("Company"));
    QTest::keyClicks(form->Company, QStringLiteral("Acme"));
    QCOMPARE(form->Company->text(), QStringLiteral("Acme"));
    QTest::keyClick(form->Company, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), form->FirstName);
    QTest::keyClicks(form->FirstName, QStringLiteral("Ada"));
    // FirstName still has the focus, so this also shows that values() reads what is in the box now
    // and does not wait for it to be left.
    QCOMPARE(form->values().firstName, QStringLiteral("Ada"));
    // Coming back selects the typed text, not just the placeholder.
    QTest::keyClick(form->FirstName, Qt::Key_Backtab);
    QCOMPARE(form->Company->selectedText(), QStringLiteral("Acme"));
}

void UserInfoFormTest::mailListFollowsAtSign()
{
    showActive();
    form->EMAIL->setFocus(Qt::TabFocusReason);
    // Needs no clearing first: taking the focus selected the placeholder, and the first key
    // replaces it.
    QTest::keyClicks(form->EMAIL, QStringLiteral("a@b"));
    QCOMPARE(form->EMAIL->text(), QStringLiteral("a@b"));
    QVERIFY(form->chkMailList->isEnabled());
    form->chkMailList->click();
    QVERIFY(form->chkMailList->isChecked());

    // Remove the "@": the box goes grey but keeps its tick, and the form
    // still reports it.
    QTextCursor cursor = form->EMAIL->textCursor();
    // Position 2 in "a@b" lies just after the @, so Backspace removes that character and leaves
    // "ab".
    cursor.setPosition(2);
    form->EMAIL->setTextCursor(cursor);
    QTest::keyClick(form->EMAIL, Qt::Key_Backspace);
    QCOMPARE(form->EMAIL->text(), QStringLiteral("ab"));
    QVERIFY(!form->chkMailList->isEnabled());
    QVERIFY(form->chkMailList->isChecked());
    QVERIFY(form->values().mailList);

    // "@" anywhere counts, including first.
    form->EMAIL->setText(QStringLiteral("@"));
    // Text set by the program updates the check box just as typing does.
    QVERIFY(form->chkMailList->isEnabled());
    form->EMAIL->setText(QStringLiteral("a at b"));
    QVERIFY(!form->chkMailList->isEnabled());
}

void UserInfoFormTest::enterInEmailBreaksTheLine()
{
    showActive();
    form->EMAIL->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->EMAIL, QStringLiteral("me@x"));
    QTest::keyClick(form->EMAIL, Qt::Key_Return);
    QTest::keyClicks(form->EMAIL, QStringLiteral("y"));
    // Return adds a paragraph to the box, and values() reports the break as CR LF, the line ending
    // used throughout the block.
    QCOMPARE(form->values().email, QStringLiteral("me@x\r\ny"));
    QVERIFY(form->isVisible());
    // Enter in a one-line box presses no button either.
    form->Company->setFocus(Qt::TabFocusReason);
    QTest::keyClick(form->Company, Qt::Key_Return);
    // A press of Done would have closed the form, so its still being visible shows that Return did
    // not reach that button.
    QVERIFY(form->isVisible());
    QVERIFY(form->PrintOrder->isVisible());
}

void UserInfoFormTest::nextThenBackKeepsAnswers()
{
    showActive();
    form->chkVBVer[1]->click();
    form->chkOS[3]->click();
    QTest::mouseClick(form->cmdNext[1], Qt::LeftButton);
    QVERIFY(form->Frame1->isVisible());
    QVERIFY(!form->Frame2->isVisible());
    form->txtInfo[0]->setFocus(Qt::TabFocusReason);
    QTest::keyClicks(form->txtInfo[0], QStringLiteral("Games"));
    QTest::mouseClick(form->cmdNext[0], Qt::LeftButton);
    QVERIFY(!form->Frame1->isVisible());
    QVERIFY(form->Frame2->isVisible());

    // Taken with page 2 hidden again, so the answer typed there has to count although its box is
    // not on screen.
    const UserInfoValues v = form->values();
    QList<bool> versions, systems;
    for (const auto &b : v.vbVersions)
        versions << b.checked;
    for (const auto &b : v.operatingSystems)
        systems << b.checked;
    // Lists follow the index of the boxes: number 1 is the middle of three versions, number 3 the
    // last of four systems.
    QCOMPARE(versions, QList<bool>({false, true, false}));
    QCOMPARE(systems, QList<bool>({false, false, false, true}));
    QCOMPARE(v.vbPrograms, QStringLiteral("Games"));
}

void UserInfoFormTest::focusOrder_data()
{
    QTest::addColumn<bool>("page2");
    QTest::addColumn<bool>("mailList");
    QTest::addColumn<QStringList>("order");

    const QStringList boxes{"Company", "FirstName", "LastName", "Address", "City", "State",
                            "Zip", "Country", "DayPhone", "FaxPhone", "EMAIL"};
    const QStringList page1{"chkVBVer(0)", "chkVBVer(1)", "chkVBVer(2)", "chkOS(0)",
                            "chkOS(1)", "chkOS(2)", "chkOS(3)", "cmdNext(1)"};
    const QStringList page2{"txtInfo(0)", "txtInfo(1)"};
    const QStringList buttons{"PrintOrder", "cmdClipBoard(0)", "cmdClipBoard(1)", "Cancel"};

    // Each order ends with Company again to show that Tab wraps round. This row has 24 names,
    // which is 23 presses of Tab.
    QTest::newRow("page 1, mail list disabled")
        << false << false << boxes + page1 + buttons + QStringList{"Company"};
    QTest::newRow("page 1, mail list enabled")
        << false << true << boxes + page1 + buttons + QStringList{"chkMailList", "Company"};
    // Back comes after the bottom row of buttons, while Next on page 1 follows the check boxes
    // directly.
    QTest::newRow("page 2, mail list disabled")
        << true << false << boxes + page2 + buttons + QStringList{"cmdNext(0)", "Company"};
    QTest::newRow("page 2, mail list enabled")
        << true << true
        << boxes + page2 + buttons + QStringList{"chkMailList", "cmdNext(0)", "Company"};
}

void UserInfoFormTest::focusOrder()
{
    QFETCH(bool, page2);
    QFETCH(bool, mailList);
    QFETCH(QStringList, order);
    if (page2)
        form->cmdNext[1]->click();
    // An address with an @ enables the check box, and only then does Tab stop there; disabled and
    // hidden controls are passed over.
    if (mailList)
        form->EMAIL->setText(QStringLiteral("me@example.org"));
    showActive();
    form->Company->setFocus(Qt::TabFocusReason);
    QStringList seen{QApplication::focusWidget()->objectName()};
    // Starts at 1 because the control focused at the outset is already in the list.
    for (qsizetype i = 1; i < order.size(); ++i) {
        // The key goes to whichever control has the focus now. EMAIL and the survey boxes take
        // several lines, so reaching the next name also proves that Tab leaves them and is not
        // typed in.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        seen << QApplication::focusWidget()->objectName();
    }
    QCOMPARE(seen, order);
}

void UserInfoFormTest::lengthLimits_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("expected");

    const QString x50 = QString(50, 'x');
    // 52 keys are sent and the last two are refused.
    QTest::newRow("Country takes 50 typed characters")
        << "Country" << x50 + "yz" << QString() << x50;
    QTest::newRow("txtInfo(0) takes 300 typed characters")
        << "txtInfo(0)" << QString(305, 'a') << QString() << QString(300, 'a');
    // "Hi " takes 3 of the 370 characters, so 367 of the 400 pasted ones fit and the remaining 33
    // are cut off.
    QTest::newRow("txtInfo(1) keeps the head of a long paste")
        << "txtInfo(1)" << QString("Hi ") << QString(400, 'b') << "Hi " + QString(367, 'b');
    // 297 letters and the CR LF make 299, which leaves room for a single d out of three, although
    // the clipboard held a bare LF.
    QTest::newRow("a line break counts as two characters")
        << "txtInfo(0)" << QString() << QString(297, 'c') + "\nddd"
        << QString(297, 'c') + "\r\nd";
    // The emoji takes two UTF-16 units. After 369 letters only one more fits, so the whole
    // character is dropped and the text stays at 369.
    QTest::newRow("a character outside the BMP is never halved")
        << "txtInfo(1)" << QString() << QString(369, 'e') + QString::fromUtf8("\xF0\x9F\x98\x80")
        << QString(369, 'e');
    QTest::newRow("EMAIL has no limit")
        << "EMAIL" << QString() << QString(1000, 'f') << QString(1000, 'f');
}

void UserInfoFormTest::lengthLimits()
{
    QFETCH(QString, name);
    QFETCH(QString, typed);
    QFETCH(QString, pasted);
    QFETCH(QString, expected);
    // The survey boxes can take the focus on page 2 only. Country and EMAIL sit on the form itself
    // and are there on both pages.
    form->cmdNext[1]->click();
    showActive();
    auto *box = form->findChild<QWidget *>(name);
    QVERIFY(box);
    box->setFocus(Qt::TabFocusReason);
    // Start from empty whatever the placeholder was: it is selected on focus.
    QTest::keyClick(box, Qt::Key_Delete);
    QTest::keyClicks(box, typed);
    // Rows that only type leave the clipboard as it was.
    if (!pasted.isEmpty()) {
        QApplication::clipboard()->setText(pasted);
        QTest::keySequence(box, QKeySequence::Paste);
    }
    QCOMPARE(textOf(box), expected);
}

void UserInfoFormTest::doneWithoutArgumentOnlyCloses()
{
    // Started with no argument: Done closes the form and the caller goes on.
    showActive();
    QVERIFY(form->isVisible());
    QTest::mouseClick(form->Cancel, Qt::LeftButton);
    // The form built by init() is still there after closing, so it can be asked here and is
    // deleted by cleanup().
    QVERIFY(!form->isVisible());

    // The modeless form goes away entirely once closed, by Done or close box.
    UserInfo::showModeless();
    // Turns null when the form is destroyed, which is what the last check asks for; a plain
    // pointer could not tell.
    QPointer<UserInfo> alone;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *u = qobject_cast<UserInfo *>(w); u && u != form)
            alone = u;
    QVERIFY(alone);
    QVERIFY(alone->isVisible());
    alone->close();
    // A deferred delete normally waits for a return to the event loop, which does not happen
    // inside this test, so it is carried out here by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(alone.isNull());
}

void UserInfoFormTest::everyShowingStartsAfresh()
{
    // Two modal showings, typing into the first: the second has the designed
    // placeholder and page 1 again.
    QStringList companyAtOpen;
    bool page1AtOpen = false;
    auto typeThenDone = [&](QWidget *modal) {
        auto *shown = qobject_cast<UserInfo *>(modal);
        QVERIFY(shown);
        companyAtOpen << shown->Company->text();
        shown->Company->setText(QStringLiteral("Typed"));
        // Leaves page 2 showing as well as the typed name, so a form kept for the second showing
        // would give itself away in both.
        shown->cmdNext[1]->click();
        shown->Cancel->click();
    };
    // Has to come before showModal(), which does not return until the window is closed. The click
    // on Done inside the action is what ends it.
    test::OnNextModal(typeThenDone);
    UserInfo::showModal(nullptr);
    test::OnNextModal([&](QWidget *modal) {
        auto *shown = qobject_cast<UserInfo *>(modal);
        QVERIFY(shown);
        companyAtOpen << shown->Company->text();
        page1AtOpen = shown->Frame2->isVisible() && !shown->Frame1->isVisible();
        shown->close(); // the close box
    });
    UserInfo::showModal(nullptr);
    QCOMPARE(companyAtOpen, QStringList({"Company", "Company"}));
    QVERIFY(page1AtOpen);
    // Nothing of either showing is left behind.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The form from init() is the only one allowed to remain.
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<UserInfo *>(w) || w == form);
}

// Pictures of both pages for people to look at, named after the scale.
void UserInfoFormTest::screenshots()
{
    const QString dir = QStringLiteral(HEXLORE_SCREENSHOT_DIR);
    QVERIFY(QDir().mkpath(dir));
    // A ratio of 1 gives 100 and 2 gives 200, so runs at different scales write different files.
    const QString scale = QString::number(qRound(form->devicePixelRatioF() * 100));
    showActive();
    // The @ enables the check box, so the picture shows it ticked and not grey.
    form->EMAIL->setText(QStringLiteral("reader@example.org"));
    form->chkMailList->setChecked(true);
    form->chkVBVer[2]->setChecked(true);
    form->chkOS[2]->setChecked(true);
    // grab() renders the form into a pixmap instead of copying the screen, so windows in front do
    // not appear. save() returns false if the file cannot be written.
    QVERIFY(form->grab().save(dir + "/userinfo-page1-" + scale + ".png"));
    form->cmdNext[1]->click();
    form->txtInfo[0]->setText(QStringLiteral("Database front ends, a shareware icon editor."));
    form->txtInfo[1]->setText(QStringLiteral("More about the API.\r\nA column on help files."));
    QVERIFY(form->grab().save(dir + "/userinfo-page2-" + scale + ".png"));
}

HEXLORE_TEST_MAIN(UserInfoFormTest)
#include "tst_UserInfoForm.moc"
