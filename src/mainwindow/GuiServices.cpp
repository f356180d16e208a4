#include "mainwindow/GuiServices.h"

#include "messages/Messages.h"
#include "mainwindow/Pictures.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace hexlore {

namespace {
// The window a message belongs to: the active one, else any visible window
// of ours (without a window manager nothing is ever active).
QWidget *messageOwner()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget *window : windows) {
        if (window->isVisible() && !window->isMinimized())
            return window;
    }
    return nullptr;
}
} // namespace

void InstallGuiServices()
{
    // Every window without an icon of its own, the main window included, shows this one.
    QApplication::setWindowIcon(PngIcon(QStringLiteral(":/images/hexlore")));
    SetMessageReporter([](MessageIcon icon, const QString &title, const QString &text) {
        QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning,
                        title, text, QMessageBox::Ok, messageOwner());
        box.exec();
    });
}

} // namespace hexlore
