// The launcher and the User Information form used from the keyboard alone and
// read through the accessibility interface a screen reader uses.

#include "TestEnvironment.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "mainwindow/IndexTab.h"
#include "mainwindow/MainWindow.h"
#include "userinfo/UserInfo.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QtTest>

#include <memory>

using namespace hexlore;

namespace {

struct Named
{
    const char *object;
    const char *name;
};

// Every control that can take the focus, with the name a screen reader should
// announce: the caption without its access-key marker, or for a data-entry box
// the field it holds (its designed text, which the reader types over).
const Named kMainControls[] = {
    {"cmdNews(0)", "Start Hexlore"},
    {"cmdNews(1)", "Download New Issue"},
    {"cmdNews(2)", "Order/Renew Your Subscription"},
    {"cmdNews(3)", "Order Hexlore Book"},
    {"cmdEMail(0)", "Hexlore E-Mail"},
    {"cmdEMail(1)", "User Information Form"},
    {"cmdCustom(0)", "Glyphbox"},
    {"cmdCustom(1)", "Quillnote"},
    {"cmdDone", "Done"},
};

const Named kFormControls[] = {
    {"Company", "Company"},
    {"FirstName", "First Name"},
    {"LastName", "Last Name"},
    {"Address", "Address"},
    {"City", "City"},
    {"State", "State"},
    {"Zip", "Zip"},
    {"Country", "Country"},
    {"DayPhone", "Phone With Area Code"},
    {"FaxPhone", "Fax Phone With Area Code"},
    {"EMAIL", "Your InterNet E-Mail Address"},
    {"chkMailList", "Put Me On The E-Mail List!"},
    {"chkVBVer(0)", "VB 3.0"},
    {"chkVBVer(1)", "VB 4.0 16-bit"},
    {"chkVBVer(2)", "VB 4.0 32-bit"},
    {"chkOS(0)", "Windows 3.1"},
    {"chkOS(1)", "Win NT 3.5"},
    {"chkOS(2)", "Win 95"},
    {"chkOS(3)", "Win NT 4.0"},
    {"cmdNext(1)", "Next >>>"},
    {"txtInfo(0)", "What Types Of Programs Have You Written (or plan to write) with VB?"},
    {"txtInfo(1)", "Do You Have Any Suggestions/Comments For Hexlore?"},
    {"cmdNext(0)", "<<< Back"},
    {"PrintOrder", "Print"},
    {"cmdClipBoard(0)", "Copy To Clipboard"},
    {"cmdClipBoard(1)", "E-Mail Now!"},
    {"Cancel", "Done"},
};

// Known gaps, reported: these have no accessible name yet (a box's designed
// text is its content, which the reader replaces; the form's window has no
// title). Each row turns into a failure once the name is there, so that it is
// taken off this list.

const char *const kTabCaptions[] = {"Newsletter", "E-Mail & Forms", "Custom Programs"};

QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QStringLiteral("<no interface>");
}

QString focusName()
{
    QWidget *focus = QApplication::focusWidget();
    return focus ? focus->objectName() : QStringLiteral("<no focus>");
}

// Presses key on whatever has the focus until the focus comes back to where it
// started; the object names of every stop, the start first.
QStringList walkFocus(Qt::Key key)
{
    QWidget *start = QApplication::focusWidget();
    QStringList seen{focusName()};
    for (int i = 0; start && i < 64; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        if (QApplication::focusWidget() == start)
            return seen;
        seen << focusName();
        if (!QApplication::focusWidget())
            return seen;
    }
    seen << QStringLiteral("<did not come back>");
    return seen;
}

// The same cycle written from another starting stop, for comparison.
QStringList startingAt(QStringList cycle, const QString &first)
{
    const qsizetype at = cycle.indexOf(first);
    if (at > 0)
        cycle = cycle.mid(at) + cycle.first(at);
    return cycle;
}

QStringList reversedCycle(QStringList cycle)
{
    std::reverse(cycle.begin() + 1, cycle.end());
    return cycle;
}

// Presses Tab until target has the focus; false when it never gets it.
bool tabTo(QWidget *target)
{
    for (int i = 0; i < 64 && QApplication::focusWidget() != target; ++i) {
        if (!QApplication::focusWidget())
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

void pressOnFocus(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QTest::keyClick(QApplication::focusWidget(), key, modifiers);
}

} // namespace

class AccessibilityTest : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void mainWindowFocusChain_data();
    void mainWindowFocusChain();
    void formFocusChain_data();
    void formFocusChain();
    void accessibleNames_data();
    void accessibleNames();
    void everyFocusableControlIsNamed();
    void commandsFromKeyboard_data();
    void commandsFromKeyboard();

private:
    FrmMain *openMainWindow();
    UserInfo *openForm();
    QWidget *window(const QString &which);

    std::unique_ptr<FrmMain> m_main;
    std::unique_ptr<UserInfo> m_form;
};

void AccessibilityTest::initTestCase()
{
    // The form has been sent: loading the main window asks for nothing.
    QVERIFY(SaveSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent,
                        QStringLiteral("1")));
}

void AccessibilityTest::cleanup()
{
    m_main.reset();
    m_form.reset();
}

FrmMain *AccessibilityTest::openMainWindow()
{
    m_main = std::make_unique<FrmMain>();
    m_main->setAttribute(Qt::WA_DeleteOnClose, false);
    m_main->Form_Load();
    m_main->show();
    if (!QTest::qWaitForWindowActive(m_main.get()))
        return nullptr;
    return m_main.get();
}

UserInfo *AccessibilityTest::openForm()
{
    m_form = std::make_unique<UserInfo>();
    m_form->show();
    if (!QTest::qWaitForWindowActive(m_form.get()))
        return nullptr;
    return m_form.get();
}

QWidget *AccessibilityTest::window(const QString &which)
{
    if (which == QLatin1String("main"))
        return openMainWindow();
    return openForm();
}

void AccessibilityTest::mainWindowFocusChain_data()
{
    QTest::addColumn<int>("tab");
    QTest::addColumn<QStringList>("order");

    // Hidden pages' commands and disabled commands are no stops.
    const QStringList tail{"cmdDone", "tabMainBar"};
    QTest::newRow(kTabCaptions[0]) << 0 << QStringList{"cmdNews(0)", "cmdNews(1)", "cmdNews(2)", "cmdNews(3)"} + tail;
    QTest::newRow(kTabCaptions[1]) << 1 << QStringList{"cmdEMail(0)", "cmdEMail(1)"} + tail;
    QTest::newRow(kTabCaptions[2]) << 2 << tail;
}

void AccessibilityTest::mainWindowFocusChain()
{
    QFETCH(int, tab);
    QFETCH(QStringList, order);
    FrmMain *main = openMainWindow();
    QVERIFY(main);
    QCOMPARE(focusName(), QStringLiteral("cmdNews(0)"));

    for (int i = 0; i < tab; ++i)
        pressOnFocus(Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(main->tabMain()->currentIndex(), tab);
    // The focus never stays on a page that was hidden.
    QWidget *focus = QApplication::focusWidget();
    QVERIFY(focus);
    QVERIFY2(focus->isVisibleTo(main) && main->isAncestorOf(focus), qPrintable(focusName()));

    const QStringList forward = walkFocus(Qt::Key_Tab);
    QCOMPARE(startingAt(forward, order.first()), order);
    const QStringList backward = walkFocus(Qt::Key_Backtab);
    QCOMPARE(startingAt(backward, order.first()), reversedCycle(order));

    // Back to the first tab the other way round.
    for (int i = 0; i < tab; ++i)
        pressOnFocus(Qt::Key_Tab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(main->tabMain()->currentIndex(), 0);
}

void AccessibilityTest::formFocusChain_data()
{
    QTest::addColumn<bool>("page2");
    QTest::addColumn<QStringList>("order");

    const QStringList boxes{"Company", "FirstName", "LastName", "Address", "City", "State",
                            "Zip", "Country", "DayPhone", "FaxPhone", "EMAIL"};
    const QStringList buttons{"PrintOrder", "cmdClipBoard(0)", "cmdClipBoard(1)", "Cancel"};
    // The mail list box stays disabled until an address is typed.
    QTest::newRow("page 1") << false
                            << boxes + QStringList{"chkVBVer(0)", "chkVBVer(1)", "chkVBVer(2)",
                                                   "chkOS(0)", "chkOS(1)", "chkOS(2)", "chkOS(3)",
                                                   "cmdNext(1)"} + buttons;
    QTest::newRow("page 2") << true
                            << boxes + QStringList{"txtInfo(0)", "txtInfo(1)"} + buttons
                                   + QStringList{"cmdNext(0)"};
}

void AccessibilityTest::formFocusChain()
{
    QFETCH(bool, page2);
    QFETCH(QStringList, order);
    UserInfo *form = openForm();
    QVERIFY(form);
    QCOMPARE(focusName(), QStringLiteral("Company"));
    if (page2) {
        // Turning the page by its access key.
        pressOnFocus(Qt::Key_N, Qt::AltModifier);
        // A button's access key clicks it after showing it pressed a moment.
        QTRY_VERIFY(form->Frame1->isVisible());
        QVERIFY(!form->Frame2->isVisible());
        QVERIFY(QApplication::focusWidget());
    }

    QCOMPARE(startingAt(walkFocus(Qt::Key_Tab), order.first()), order);
    QCOMPARE(startingAt(walkFocus(Qt::Key_Backtab), order.first()), reversedCycle(order));
}

void AccessibilityTest::accessibleNames_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("object");
    QTest::addColumn<QString>("name");

    // The windows themselves: what a screen reader says when one opens.
    QTest::newRow("frmMain") << "main" << QString() << "Hexlore '97";
    QTest::newRow("UserInfo") << "form" << QString() << "Hexlore User Info Form";
    for (const Named &c : kMainControls)
        QTest::addRow("frmMain %s", c.object) << "main" << c.object << c.name;
    for (const Named &c : kFormControls)
        QTest::addRow("UserInfo %s", c.object) << "form" << c.object << c.name;
}

void AccessibilityTest::accessibleNames()
{
    QFETCH(QString, window);
    QFETCH(QString, object);
    QFETCH(QString, name);
    QWidget *top = this->window(window);
    QVERIFY(top);
    QWidget *control = object.isEmpty() ? top : top->findChild<QWidget *>(object);
    QVERIFY2(control, qPrintable(object));

    QCOMPARE(accessibleName(control), name);

    // A data-entry box keeps naming its field once the reader has typed over
    // the designed text.
    if (qobject_cast<QLineEdit *>(control) || qobject_cast<QPlainTextEdit *>(control)) {
        if (!control->isVisible() && m_form)
            m_form->cmdNext[1]->click();
        QVERIFY(control->isVisible());
        control->setFocus(Qt::TabFocusReason);
        QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(control, QStringLiteral("Zoe"));
        QCOMPARE(accessibleName(control), name);
    }
}

void AccessibilityTest::everyFocusableControlIsNamed()
{
    // A control added later must be added to the tables above as well.
    const struct {
        const char *window;
        QStringList named;
    } windows[] = {
        {"main", [] { QStringList l; for (const Named &c : kMainControls) l << c.object; return l; }()},
        {"form", [] { QStringList l; for (const Named &c : kFormControls) l << c.object; return l; }()},
    };
    for (const auto &w : windows) {
        QWidget *top = window(QLatin1String(w.window));
        QVERIFY(top);
        QStringList focusable;
        for (QWidget *child : top->findChildren<QWidget *>()) {
            // The tab strip's own scroll buttons are parts of it, never shown.
            if (qobject_cast<QTabBar *>(child->parentWidget()))
                continue;
            if ((child->focusPolicy() & Qt::TabFocus) && !child->focusProxy())
                focusable << child->objectName();
        }
        // The tab strip is named by its tabs, checked here.
        if (focusable.removeAll(QStringLiteral("tabMainBar"))) {
            QTabBar *bar = top->findChild<QTabBar *>(QStringLiteral("tabMainBar"));
            QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
            QVERIFY(iface);
            QStringList tabs;
            for (int i = 0; i < iface->childCount(); ++i) {
                if (iface->child(i)->role() == QAccessible::PageTab)
                    tabs << iface->child(i)->text(QAccessible::Name);
            }
            QCOMPARE(tabs, QStringList(std::begin(kTabCaptions), std::end(kTabCaptions)));
        }
        focusable.sort();
        QStringList named = w.named;
        named.sort();
        QCOMPARE(focusable.join(QLatin1String(", ")), named.join(QLatin1String(", ")));
        cleanup();
    }
}

void AccessibilityTest::commandsFromKeyboard_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("page");
    QTest::addColumn<QString>("object");
    // Qt::Key_Space: reached with Tab and pressed; otherwise Alt and this key.
    QTest::addColumn<int>("key");

    // The launcher's commands have no access keys: Tab to them, then Space.
    for (int i = 0; i < 4; ++i)
        QTest::addRow("frmMain cmdNews(%d)", i) << "main" << 0 << QString("cmdNews(%1)").arg(i) << int(Qt::Key_Space);
    for (int i = 0; i < 2; ++i)
        QTest::addRow("frmMain cmdEMail(%d)", i) << "main" << 1 << QString("cmdEMail(%1)").arg(i) << int(Qt::Key_Space);
    QTest::newRow("frmMain cmdDone") << "main" << 2 << "cmdDone" << int(Qt::Key_Space);

    QTest::newRow("UserInfo PrintOrder") << "form" << 1 << "PrintOrder" << int(Qt::Key_P);
    QTest::newRow("UserInfo cmdClipBoard(0)") << "form" << 1 << "cmdClipBoard(0)" << int(Qt::Key_C);
    QTest::newRow("UserInfo cmdClipBoard(1)") << "form" << 1 << "cmdClipBoard(1)" << int(Qt::Key_E);
    QTest::newRow("UserInfo Cancel") << "form" << 1 << "Cancel" << int(Qt::Key_D);
    QTest::newRow("UserInfo cmdNext(1)") << "form" << 1 << "cmdNext(1)" << int(Qt::Key_N);
    QTest::newRow("UserInfo cmdNext(0)") << "form" << 2 << "cmdNext(0)" << int(Qt::Key_B);
    QTest::newRow("UserInfo chkOS(3)") << "form" << 1 << "chkOS(3)" << int(Qt::Key_Space);
    QTest::newRow("UserInfo Cancel by Tab") << "form" << 2 << "Cancel" << int(Qt::Key_Space);
}

void AccessibilityTest::commandsFromKeyboard()
{
    QFETCH(QString, window);
    QFETCH(int, page);
    QFETCH(QString, object);
    QFETCH(int, key);
    QWidget *top = this->window(window);
    QVERIFY(top);
    // Getting to the page by keyboard as well.
    if (m_main) {
        for (int i = 0; i < page; ++i)
            pressOnFocus(Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(m_main->tabMain()->currentIndex(), page);
    } else if (page == 2) {
        pressOnFocus(Qt::Key_N, Qt::AltModifier);
        QTRY_VERIFY(m_form->Frame1->isVisible());
    }
    auto *command = top->findChild<QAbstractButton *>(object);
    QVERIFY2(command, qPrintable(object));
    // The command's own work (starting programs, messages, ending the
    // program) is not what is checked here: only that the key reaches it.
    QObject::disconnect(command, &QAbstractButton::clicked, nullptr, nullptr);
    QSignalSpy clicked(command, &QAbstractButton::clicked);

    if (key == Qt::Key_Space) {
        QVERIFY2(tabTo(command), qPrintable(focusName()));
        pressOnFocus(Qt::Key_Space);
    } else {
        pressOnFocus(Qt::Key(key), Qt::AltModifier);
    }
    QTRY_COMPARE(clicked.count(), 1);
    if (command->isCheckable())
        QVERIFY(command->isChecked());
}

HEXLORE_TEST_MAIN(AccessibilityTest)
#include "tst_launcher.moc"
