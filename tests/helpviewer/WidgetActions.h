#pragma once

#include <QString>

#include <functional>

class QDialog;
class QPoint;
class QWidget;

// What the reading tools' widget tests do to widgets as a reader or a
// screen reader would.
namespace widgetactions
{

// The name a screen reader announces for the widget.
QString accessibleName(QWidget *widget);

// Runs act on the next modal dialog once it shows (modal dialogs return only
// when closed). A dialog that act leaves open is closed after a while, so
// that a failure cannot hang the test.
void whenModal(std::function<void(QDialog *)> act);

// A double-click as Qt 6 delivers it from the platform: a click, then a
// second press followed by the double-click event. (QTest::mouseDClick leaves
// out the second press, and item views then take it for a new press.)
void doubleClick(QWidget *widget, const QPoint &at);

} // namespace widgetactions
