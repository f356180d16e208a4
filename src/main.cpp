#include "core/EndProgram.h"
#include "core/FirstPaintProbe.h"
#include "core/Startup.h"
#include "mainwindow/GuiServices.h"
#include "mainwindow/MainWindow.h"
#include "userinfo/UserInfo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // On the heap: ending at once deletes it to run the platform teardown.
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hexlore"));
    QApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    // Ties the windows to the installed desktop entry (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecote.Hexlore"));
    hexlore::InstallGuiServices();
    hexlore::InstallFirstPaintProbe();

    hexlore::StartHooks hooks;
    hooks.showMainWindow = [] { hexlore::FrmMain::showModeless(); };
    hooks.showUserInfo = [] { hexlore::UserInfo::showModeless(); };
    if (!hexlore::Main(hexlore::CommandLineText(QApplication::arguments()), hooks))
        hexlore::EndProgram();
    const int code = QApplication::exec();
    hexlore::EndProgram(code);
}
