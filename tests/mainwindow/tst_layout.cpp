/*
 * Checks the launcher's main window against its design: place, caption and state of each listed
 * control, frame, tabs, load and focus order. initTestCase() stores the Sent setting and builds
 * one FrmMain, which the later slots share, so a slot that shows the window hides it again. The
 * expected numbers are in twips and pass through TwipsToPixels before they are compared. Controls
 * are found by object name, so renaming one breaks these tests even when the window looks the
 * same.
 */
#include "TestEnvironment.h"
#include "core/AppState.h"
#include "core/FileSystem.h"
#include "settings/SettingKeys.h"
#include "settings/SettingsStore.h"
#include "core/Twips.h"
#include "mainwindow/IndexTab.h"
#include "mainwindow/MainWindow.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTabBar>
#include <QtTest>

using namespace hexlore;

class TestMainWindow : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void controls_data();
    void controls();
    void windowFrame();
    void tabs();
    void loadOpensOnTheNewsletterTabAndSetsState();
    void focusOrder();
    void disabledButtonsDoNothing();

private:
    // Made once in initTestCase() and used by every later slot; it stays alive until the program
    // ends.
    FrmMain *m_window = nullptr;
};

void TestMainWindow::initTestCase()
{
    // The form has been sent: the load asks for nothing.
    QVERIFY(SaveSetting(keys::kAppPublisher, keys::kSectionUserInfo, keys::kSent, QStringLiteral("1")));
    m_window = new FrmMain;
    // Without this a close would delete the window while later slots still hold the pointer.
    m_window->setAttribute(Qt::WA_DeleteOnClose, false);
}

// The window as designed, written out here rather than read from the code's
// own layout table, so that a wrong value there cannot pass unnoticed.
// Twips relative to the container; captions as shown.
void TestMainWindow::controls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("container");
    QTest::addColumn<QRect>("twips");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<bool>("enabled");
    // The container is the object name of the direct parent widget, and left and top count from
    // that parent. An empty caption marks a control that is not a button.
    const struct {
        const char *name, *container;
        int left, top, width, height;
        const char *caption;
        bool enabled;
    } design[] = {
        {"VideoSoftElastic1", "frmMain", 0, 0, 8220, 3885, "", true},
        {"VideoSoftElastic2", "VideoSoftElastic1", -30, -30, 3495, 3915, "", true},
        {"cmdDone", "VideoSoftElastic1", 780, 3450, 1785, 405, "Done", true},
        {"tabMain", "VideoSoftElastic1", 3360, 0, 4875, 3885, "", true},
        {"vseTab(0)", "tabMain", 45, 330, 4785, 3510, "", true},
        {"cmdNews(0)", "vseTab(0)", 870, 390, 3075, 435, "Start Hexlore", true},
        {"cmdNews(1)", "vseTab(0)", 870, 960, 3075, 435, "Download New Issue", true},
        {"cmdNews(2)", "vseTab(0)", 870, 1530, 3075, 435, "Order/Renew Your Subscription", true},
        {"cmdNews(3)", "vseTab(0)", 870, 2130, 3075, 435, "Order Hexlore Book", true},
        {"vseTab(1)", "tabMain", 45, 330, 4785, 3510, "", true},
        {"vseTab(2)", "vseTab(1)", 0, 0, 4785, 3510, "", true},
        {"cmdEMail(0)", "vseTab(2)", 870, 390, 3015, 465, "Hexlore E-Mail", true},
        {"cmdEMail(1)", "vseTab(2)", 870, 1020, 3015, 465, "User Information Form", true},
        {"vseTab(3)", "tabMain", 345, 330, 4785, 3510, "", true},
        {"cmdCustom(0)", "vseTab(3)", 960, 270, 3015, 465, "Glyphbox", false},
        {"cmdCustom(1)", "vseTab(3)", 960, 840, 3015, 465, "Quillnote", false},
    };
    for (const auto &c : design) {
        QTest::newRow(c.name) << QString::fromUtf8(c.name) << QString::fromUtf8(c.container)
                              << QRect(c.left, c.top, c.width, c.height)
                              << QString::fromUtf8(c.caption) << c.enabled;
    }
}

void TestMainWindow::controls()
{
    QFETCH(QString, name);
    QFETCH(QString, container);
    QFETCH(QRect, twips);
    QFETCH(QString, caption);
    QFETCH(bool, enabled);
    auto *control = m_window->findChild<QWidget *>(name);
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->parentWidget()->objectName(), container);
    // The four numbers are converted one by one. At 15 twips to the pixel, cmdDone's 780, 3450,
    // 1785, 405 become 52, 230, 119, 27. Every number in the table is a multiple of 15, so
    // rounding plays no part here.
    const QRect pixels(TwipsToPixels(twips.left()), TwipsToPixels(twips.top()),
                       TwipsToPixels(twips.width()), TwipsToPixels(twips.height()));
    QCOMPARE(control->geometry(), pixels);
    QCOMPARE(control->isEnabled(), enabled);
    auto *button = qobject_cast<QAbstractButton *>(control);
    // Exactly the controls with a caption are buttons.
    QCOMPARE(button != nullptr, !caption.isEmpty());
    // The text must leave more than 8 pixels of the button's width free. An accessible name is
    // optional, but one that is set must equal the caption.
    if (button) {
        QCOMPARE(button->text(), caption);
        // Every caption fits its button at the designed font.
        QVERIFY2(button->fontMetrics().horizontalAdvance(caption) < button->width() - 8,
                 qPrintable(caption));
        QCOMPARE(button->accessibleName().isEmpty() ? button->text() : button->accessibleName(), caption);
    }
}

void TestMainWindow::windowFrame()
{
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Hexlore '97"));
    // The client area is the outermost element of the design: 8220 x 3885 twips at 15 to the pixel
    // is 548 x 259. Equal minimum and maximum sizes keep the reader from resizing it.
    QCOMPARE(m_window->size(), QSize(548, 259));
    QCOMPARE(m_window->minimumSize(), m_window->maximumSize());
    // The button hints are single bits and can be tested alone. The window type is a value spread
    // over several bits that Qt::Tool shares with other types, so it has to be masked out and
    // compared whole.
    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    // A tool window has no taskbar entry.
    QCOMPARE(flags & Qt::WindowType_Mask, Qt::Tool);
    // Nothing stored: the client area at the designed place, 1860 x 2280 twips.
    QCOMPARE(m_window->geometry(), QRect(124, 152, 548, 259));
}

void TestMainWindow::tabs()
{
    QTabBar *bar = m_window->tabMain()->tabBar();
    QCOMPARE(bar->count(), 3);
    const QString shown[] = {QStringLiteral("Newsletter"), QStringLiteral("E-Mail & Forms"),
                             QStringLiteral("Custom Programs")};
    for (int i = 0; i < 3; ++i) {
        // "&&" in a tab caption shows as one "&".
        QString text = bar->tabText(i);
        text.replace(QStringLiteral("&&"), QStringLiteral("&"));
        QCOMPARE(text, shown[i]);
    }
    // The third page is vseTab(3), because vseTab(2) is no page of its own but lies inside
    // vseTab(1).
    const char *pages[] = {"vseTab(0)", "vseTab(1)", "vseTab(3)"};
    // isVisible() is true only when all ancestors are shown too, so the window must be up before
    // the pages are checked.
    m_window->show();
    for (int i = 0; i < 3; ++i) {
        m_window->tabMain()->setCurrentIndex(i);
        for (int j = 0; j < 3; ++j)
            QCOMPARE(m_window->findChild<QWidget *>(QLatin1String(pages[j]))->isVisible(), i == j);
    }
    m_window->hide();
}

void TestMainWindow::loadOpensOnTheNewsletterTabAndSetsState()
{
    // Tab, help file and window handle are first set to values the load must change; otherwise the
    // checks could pass on what an earlier slot or the constructor left behind.
    m_window->tabMain()->setCurrentIndex(2);
    gHelpFile.clear();
    gMainWindow = 0;
    m_window->Form_Load();
    QCOMPARE(m_window->tabMain()->currentIndex(), 0);
    QCOMPARE(gHelpFile, AppFolder() + QStringLiteral("hxlr32.bch"));
    QVERIFY(gMainWindow != 0);
    QCOMPARE(gMainWindow, quintptr(m_window->winId()));
}

void TestMainWindow::focusOrder()
{
    // The chain is followed link by link, nine names giving eight links. nextInFocusChain() also
    // returns widgets that take no focus, so a container slipping in between two buttons fails the
    // test as well. cmdDone comes after the e-mail buttons although it lies outside the tabs.
    const char *order[] = {"cmdNews(0)",  "cmdNews(1)",   "cmdNews(2)",  "cmdNews(3)", "cmdEMail(0)",
                           "cmdEMail(1)", "cmdDone",      "cmdCustom(0)", "cmdCustom(1)"};
    for (size_t i = 1; i < std::size(order); ++i) {
        QWidget *from = m_window->findChild<QWidget *>(QLatin1String(order[i - 1]));
        QCOMPARE(from->nextInFocusChain()->objectName(), QLatin1String(order[i]));
    }
}

void TestMainWindow::disabledButtonsDoNothing()
{
    // The window and the third tab are shown first, so that a missing click is due to the buttons
    // being disabled and not to their being hidden.
    m_window->show();
    m_window->tabMain()->setCurrentIndex(2);
    for (const char *name : {"cmdCustom(0)", "cmdCustom(1)"}) {
        auto *button = m_window->findChild<QAbstractButton *>(QLatin1String(name));
        QSignalSpy clicked(button, &QAbstractButton::clicked);
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicked.count(), 0);
    }
    m_window->hide();
}

HEXLORE_TEST_MAIN(TestMainWindow)
#include "tst_layout.moc"
