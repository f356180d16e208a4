// The help viewer used from the keyboard alone and read through the
// accessibility interface a screen reader uses: every control it can focus
// has a name, every command has a key or a menu entry, and Tab and the
// pane keys reach every pane and the page.

#include "page/HelpBrowser.h"
#include "document/HelpDocument.h"
#include "handover/HelpRequest.h"
#include "panes/PaneTabs.h"
#include "window/ViewerWindow.h"

#include "TestEnvironment.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QStandardPaths>
#include <QTabBar>
#include <QTreeView>
#include <QToolButton>
#include <QtTest>

#include <memory>

namespace {

const QString kSample = QStringLiteral(SAMPLE_HELP_FILE);

QString accessibleName(QObject *object)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(object);
    return iface ? iface->text(QAccessible::Name) : QString();
}

// Presses Tab until target has the focus; false when it never gets it.
bool tabTo(QWidget *target)
{
    for (int i = 0; i < 32 && QApplication::focusWidget() != target; ++i) {
        if (!QApplication::focusWidget())
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    return QApplication::focusWidget() == target;
}

} // namespace

class ViewerAccessibilityTest : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void everyFocusableControlIsNamed();
    void everyCommandHasAKeyOrAMenu();
    void panesAndPageFromTheKeyboard();

private:
    std::unique_ptr<HelpDocument> m_document;
    std::unique_ptr<ViewerWindow> m_window;
};

void ViewerAccessibilityTest::init()
{
    QVERIFY(QFile::exists(kSample));
    m_document = std::make_unique<HelpDocument>(
            QStandardPaths::writableLocation(QStandardPaths::CacheLocation)
            + QStringLiteral("/collection.qhc"));
    m_window = std::make_unique<ViewerWindow>(m_document.get());
    m_window->resize(900, 600);
    m_window->showRequest(HelpRequest{kSample, 10});
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
    QTRY_COMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
    QTRY_VERIFY(m_document->hasContents());
}

void ViewerAccessibilityTest::cleanup()
{
    m_window.reset();
    m_document.reset();
}

void ViewerAccessibilityTest::everyFocusableControlIsNamed()
{
    // Every pane built, so that its controls are there to be checked.
    PaneTabs *panes = m_window->paneTabs();
    for (const QString &name : panes->names())
        QVERIFY(panes->pane(name));

    QStringList unnamed;
    for (QWidget *child : m_window->findChildren<QWidget *>()) {
        // Parts of a control that a screen reader reads as the control: the
        // tab strip's scroll buttons, a field's clear button (Esc clears too).
        if (qobject_cast<QTabBar *>(child->parentWidget())
            || qobject_cast<QLineEdit *>(child->parentWidget()))
            continue;
        const bool focusable = (child->focusPolicy() & Qt::TabFocus) && !child->focusProxy();
        const bool button = qobject_cast<QToolButton *>(child) != nullptr;
        if ((focusable || button) && accessibleName(child).trimmed().isEmpty())
            unnamed << QStringLiteral("%1 (%2)").arg(child->objectName(),
                                                     child->metaObject()->className());
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(QStringLiteral(", "))));

    // The tabs read as the panes' names.
    QTabBar *bar = panes->findChild<QTabBar *>();
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(bar);
    QVERIFY(iface);
    QStringList tabs;
    for (int i = 0; i < iface->childCount(); ++i)
        if (iface->child(i)->role() == QAccessible::PageTab)
            tabs << iface->child(i)->text(QAccessible::Name);
    QCOMPARE(tabs.size(), panes->count());
    QVERIFY(tabs.contains(QStringLiteral("Contents")));
}

void ViewerAccessibilityTest::everyCommandHasAKeyOrAMenu()
{
    // Every command sits in a menu under a name; the menu bar opens with Alt
    // and each menu's access key.
    QStringList inMenus;
    QStringList keys;
    for (QAction *top : m_window->menuBar()->actions()) {
        QVERIFY(top->menu());
        QVERIFY2(top->text().contains(u'&'), qPrintable(top->text()));
        keys << top->text().mid(top->text().indexOf(u'&') + 1, 1).toLower();
        for (QAction *action : top->menu()->actions()) {
            if (action->isSeparator())
                continue;
            QVERIFY2(!action->text().remove(u'&').trimmed().isEmpty(),
                     qPrintable(action->objectName()));
            inMenus << action->objectName();
        }
    }
    // Access keys differ from menu to menu.
    QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), keys.size());
    for (QAction *action : m_window->actions()) {
        QVERIFY2(inMenus.contains(action->objectName()), qPrintable(action->objectName()));
    }
    // And the tool bar's buttons are named after their commands.
    for (QToolButton *button : m_window->findChildren<QToolButton *>()) {
        if (button->defaultAction())
            QCOMPARE(accessibleName(button),
                     button->defaultAction()->text().remove(u'&').remove(QStringLiteral("...")));
    }
}

void ViewerAccessibilityTest::panesAndPageFromTheKeyboard()
{
    HelpBrowser *page = m_window->browser();
    page->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), page);
    // Tab leads round from the page to the contents and back.
    QVERIFY(tabTo(m_window->contentsTree()));
    QVERIFY(tabTo(page));

    // Each pane has its key, which also gives it the focus.
    PaneTabs *panes = m_window->paneTabs();
    for (QAction *action : m_window->actions()) {
        const QString name = action->data().toString();
        if (!action->objectName().endsWith(QLatin1String("PaneAction")) || name.isEmpty())
            continue;
        QVERIFY2(!action->shortcut().isEmpty(), qPrintable(action->objectName()));
        page->setFocus();
        QTest::keySequence(m_window.get(), action->shortcut());
        QCOMPARE(panes->currentName(), name);
        QWidget *pane = panes->builtPane(name);
        QVERIFY(pane);
        QVERIFY2(pane->isAncestorOf(QApplication::focusWidget())
                         || pane == QApplication::focusWidget(),
                 qPrintable(name));
    }

    // In the contents, arrows and Enter open a topic.
    QTest::keySequence(m_window.get(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    QCOMPARE(QApplication::focusWidget(), m_window->contentsTree());
    QTest::keyClick(m_window->contentsTree(), Qt::Key_Home);
    QTest::keyClick(m_window->contentsTree(), Qt::Key_Return);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("Introduction - Sample Help"));
    // Alt+Left goes back.
    QTest::keyClick(m_window->contentsTree(), Qt::Key_Left, Qt::AltModifier);
    QCOMPARE(m_window->windowTitle(), QStringLiteral("First Topic - Sample Help"));
}

HEXLORE_TEST_MAIN(ViewerAccessibilityTest)
#include "tst_viewer.moc"
