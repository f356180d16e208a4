/*
 * Acts on widgets and modal dialogs from inside the test process. Call whenModal before the code
 * that opens the dialog: its timer keeps firing in the dialog's own event loop while the opening
 * call blocks.
 */
#include "WidgetActions.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>

#include <memory>

namespace widgetactions
{

QString accessibleName(QWidget *widget)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(widget);
    return iface ? iface->text(QAccessible::Name) : QString();
}

void whenModal(std::function<void(QDialog *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(10);
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, act, waited] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // Polls every 10 ms and gives up on the 500th miss, after about 5 seconds, without calling
        // act.
        if (!dialog && ++*waited < 500)
            return;
        // Stopped before act runs, since act may spin an event loop in which the timer would fire
        // again.
        timer->stop();
        timer->deleteLater();
        if (!dialog)
            return;
        act(dialog);
        if (dialog->isVisible()) {
            qWarning("dialog left open");
            dialog->reject();
        }
    });
    timer->start();
}

void doubleClick(QWidget *widget, const QPoint &at)
{
    QTest::mouseClick(widget, Qt::LeftButton, {}, at);
    QTest::mousePress(widget, Qt::LeftButton, {}, at);
    QMouseEvent event(QEvent::MouseButtonDblClick, at, widget->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
    QTest::mouseRelease(widget, Qt::LeftButton, {}, at);
}

} // namespace widgetactions
