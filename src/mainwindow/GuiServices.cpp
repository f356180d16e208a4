#include "mainwindow/GuiServices.h"

#include "core/Messages.h"

#include <QApplication>
#include <QIcon>
#include <QMessageBox>

namespace hexlore {

void InstallGuiServices()
{
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/images/hexlore.png")));
    SetMessageReporter([](MessageIcon icon, const QString &title, const QString &text) {
        QMessageBox box(icon == MessageIcon::Critical ? QMessageBox::Critical : QMessageBox::Warning,
                        title, text, QMessageBox::Ok, QApplication::activeWindow());
        box.exec();
    });
}

} // namespace hexlore
