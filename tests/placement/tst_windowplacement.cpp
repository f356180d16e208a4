/*
 * Tests window geometry that is kept in the settings as twips under the window's caption. The load
 * tests seed the settings with store(), give a window a known geometry, call LoadWindowPosition
 * and compare; the save tests call SaveWindowPosition and read the strings back with GetSetting.
 * They share gPlacement(), so initTestCase has to set the application name first. Captions from
 * freshCaption() keep one row's stored values away from the next. The centring tests use no
 * settings: CenteredPosition is checked on plain numbers and CenterForm on a real window.
 */
#include "TestEnvironment.h"
#include "settings/SettingsStore.h"
#include "placement/CenterForm.h"
#include "placement/HXLRFormClass.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QtTest>

using namespace hexlore;

namespace {
const QString kApp = QStringLiteral("Hexlore");
const QString kSection = QStringLiteral("Window Metrics");
// Where the test window sits and how big it is before any restore.
const QRect kDesigned(124, 152, 548, 259);

// Needs four values, in the order left, top, width, height. "<absent>" leaves the key unwritten,
// while an empty string is written, so a row can tell a missing value from an empty one.
void store(const QString &caption, const QStringList &values)
{
    const char *suffixes[] = {" Left", " Top", " Width", " Height"};
    for (int i = 0; i < 4; ++i) {
        if (values.at(i) != QLatin1String("<absent>"))
            SaveSetting(kApp, kSection, caption + QLatin1String(suffixes[i]), values.at(i));
    }
}
} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void restore_data();
    void restore();
    void tags_data();
    void tags();
    void saveWritesTwips();
    void minimisedIsNotSaved();
    void centredPosition_data();
    void centredPosition();
    void centerFormKeepsSize();

private:
    int m_counter = 0;
    // The caption is part of the settings key, so a new number per call means that no row finds
    // values stored by an earlier one.
    QString freshCaption() { return QStringLiteral("Window %1").arg(++m_counter); }
};

void TestWindowPlacement::initTestCase()
{
    // The placement object takes the program's title when it is first used.
    QCoreApplication::setApplicationName(kApp);
    QCOMPARE(gPlacement().appTitle(), kApp);
    // The offscreen screen must be large enough for the stored rectangles below.
    QVERIFY(QGuiApplication::primaryScreen()->geometry().contains(QRect(0, 0, 700, 500)));
}

void TestWindowPlacement::restore_data()
{
    QTest::addColumn<QStringList>("stored");
    QTest::addColumn<QRect>("expected");
    QTest::newRow("nothing stored") << QStringList{"<absent>", "<absent>", "<absent>", "<absent>"}
                                    << kDesigned;
    // Stored values are twips, 15 to a pixel: 1500, 750, 6000 and 4500 become 100, 50, 400 and
    // 300.
    QTest::newRow("stored rectangle") << QStringList{"1500", "750", "6000", "4500"}
                                      << QRect(100, 50, 400, 300);
    QTest::newRow("width 0 changes nothing") << QStringList{"1500", "750", "0", "4500"} << kDesigned;
    QTest::newRow("empty height changes nothing") << QStringList{"1500", "750", "6000", ""}
                                                  << kDesigned;
    QTest::newRow("leading number of 12abc") << QStringList{"1500", "750", "6000abc", "4500"}
                                             << QRect(100, 50, 400, 300);
    // 60000 is above 32767, the largest signed 16-bit value, though as 4000 pixels it would still
    // be a number Qt can hold. One bad value rejects the whole rectangle.
    QTest::newRow("out of 16 bits leaves the design") << QStringList{"60000", "750", "6000", "4500"}
                                                      << kDesigned;
    // 30000 twips are 2000 pixels, which fits 16 bits, so this row reaches the screen check and
    // not the range check.
    QTest::newRow("off every screen leaves the design")
        << QStringList{"30000", "30000", "6000", "4500"} << kDesigned;
    // The rectangle runs from -200 to 200 across and from -100 to 200 down, so its lower right
    // part is visible and that is enough.
    QTest::newRow("partly on screen is restored") << QStringList{"-3000", "-1500", "6000", "4500"}
                                                  << QRect(-200, -100, 400, 300);
}

void TestWindowPlacement::restore()
{
    QFETCH(QStringList, stored);
    QFETCH(QRect, expected);
    const QString caption = freshCaption();
    store(caption, stored);
    QWidget window;
    window.setWindowTitle(caption);
    // Set before the load, so that a refused restore shows up as exactly this rectangle.
    window.setGeometry(kDesigned);
    gPlacement().LoadWindowPosition(window);
    QCOMPARE(QRect(window.pos(), window.size()), expected);
}

void TestWindowPlacement::tags_data()
{
    QTest::addColumn<QString>("tag");
    QTest::addColumn<bool>("restored");
    QTest::addColumn<bool>("saved");
    QTest::newRow("no tag") << "" << true << true;
    QTest::newRow("W: neither") << "W" << false << false;
    QTest::newRow("E: saved only") << "E" << false << true;
    QTest::newRow("lower-case w is no tag") << "w" << true << true;
}

void TestWindowPlacement::tags()
{
    QFETCH(QString, tag);
    QFETCH(bool, restored);
    QFETCH(bool, saved);
    const QString caption = freshCaption();
    store(caption, {"1500", "750", "6000", "4500"});
    QWidget window;
    window.setWindowTitle(caption);
    window.setProperty("Tag", tag);
    window.setGeometry(kDesigned);
    gPlacement().LoadWindowPosition(window);
    QCOMPARE(window.size() == QSize(400, 300), restored);

    // 300 pixels are 4500 twips, while the stored width is 6000. Reading 4500 afterwards therefore
    // proves that this save wrote the key.
    window.setGeometry(QRect(30, 45, 300, 150));
    gPlacement().SaveWindowPosition(window);
    QCOMPARE(GetSetting(kApp, kSection, caption + QStringLiteral(" Width")) == QLatin1String("4500"),
             saved);
}

void TestWindowPlacement::saveWritesTwips()
{
    const QString caption = QStringLiteral("Hexlore '97");
    QWidget window;
    window.setWindowTitle(caption);
    window.setGeometry(kDesigned);
    gPlacement().SaveWindowPosition(window);
    // At 15 twips to a pixel, 124, 152, 548 and 259 become 1860, 2280, 8220 and 3885.
    QCOMPARE(GetSetting(kApp, kSection, caption + QStringLiteral(" Left")), QStringLiteral("1860"));
    QCOMPARE(GetSetting(kApp, kSection, caption + QStringLiteral(" Top")), QStringLiteral("2280"));
    QCOMPARE(GetSetting(kApp, kSection, caption + QStringLiteral(" Width")), QStringLiteral("8220"));
    QCOMPARE(GetSetting(kApp, kSection, caption + QStringLiteral(" Height")), QStringLiteral("3885"));
    const QString file = qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/Hexlore.conf");
    QCOMPARE(SettingsStore::instance().fileName(kApp), file);

    // What was saved comes back.
    QWidget again;
    again.setWindowTitle(caption);
    again.setGeometry(0, 0, 10, 10);
    gPlacement().LoadWindowPosition(again);
    QCOMPARE(QRect(again.pos(), again.size()), kDesigned);
}

void TestWindowPlacement::minimisedIsNotSaved()
{
    const QString caption = freshCaption();
    QWidget window;
    window.setWindowTitle(caption);
    window.setGeometry(kDesigned);
    window.showMinimized();
    // The window system may apply the state later than the call, so the test waits for it before
    // saving.
    QTRY_VERIFY(window.isMinimized());
    gPlacement().SaveWindowPosition(window);
    // Nothing was stored under this fresh caption, so an empty result means the save was skipped.
    QCOMPARE(GetSetting(kApp, kSection, caption + QStringLiteral(" Left")), QString());
}

void TestWindowPlacement::centredPosition_data()
{
    QTest::addColumn<QSize>("screen");
    QTest::addColumn<QSize>("form");
    QTest::addColumn<QPoint>("position");
    // (9600 - 8850) / 2 is 375, and (7200 - 6495) / 2 is 352.5, cut to 352.
    QTest::newRow("8850 wide form on a 9600 wide screen")
        << QSize(9600, 7200) << QSize(8850, 6495) << QPoint(375, 352);
    QTest::newRow("odd difference truncates") << QSize(1001, 1001) << QSize(0, 0) << QPoint(500, 500);
    // Negative differences are cut towards zero: 7200 - 7301 is -101, and half of that gives -50,
    // not -51.
    QTest::newRow("form larger than the screen") << QSize(9600, 7200) << QSize(9700, 7301)
                                                 << QPoint(-50, -50);
    // 5120 pixels at 100 % are 76800 twips: more than 16 bits can hold.
    QTest::newRow("very wide screen") << QSize(76800, 21600) << QSize(8850, 6495)
                                      << QPoint(33975, 7552);
}

void TestWindowPlacement::centredPosition()
{
    QFETCH(QSize, screen);
    QFETCH(QSize, form);
    QFETCH(QPoint, position);
    QCOMPARE(CenteredPosition(screen, form), position);
}

void TestWindowPlacement::centerFormKeepsSize()
{
    QWidget window;
    window.resize(590, 433);
    CenterForm(window);
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QCOMPARE(window.size(), QSize(590, 433));
    // One pixel of tolerance allows for rounding on the way to the window's position.
    QVERIFY(qAbs(window.x() - (screen.width() - 590) / 2) <= 1);
    QVERIFY(qAbs(window.y() - (screen.height() - 433) / 2) <= 1);

    window.setWindowState(Qt::WindowMaximized);
    // Read after the state change, so that only a move made by CenterForm can alter it.
    const QPoint before = window.pos();
    CenterForm(window);
    QCOMPARE(window.pos(), before);
}

HEXLORE_TEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
