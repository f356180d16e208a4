#include "core/EndProgram.h"
#include "firstpaint/FirstPaintProbe.h"
#include "core/Startup.h"
#include "fonts/FontConfigWarmUp.h"
#include "mainwindow/GuiServices.h"
#include "mainwindow/MainWindow.h"
#include "userinfo/UserInfo.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    hexlore::StartFontConfigWarmUp();
    // On the heap: ending at once deletes it to run the platform teardown.
    new QApplication(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hexlore"));
    QApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    // Ties the windows to the installed desktop entry (the Wayland app id).
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecote.Hexlore"));
    hexlore::InstallGuiServices();
    hexlore::InstallFirstPaintProbe();

    hexlore::StartHooks hooks;
    // Each window's first caption needs the font configuration.
    hooks.showMainWindow = [] {
        // Done while the font configuration is still being read.
        hexlore::FrmMain::readPicturesAhead();
        hexlore::WaitForFontConfig();
        hexlore::FrmMain::showModeless();
    };
    hooks.showUserInfo = [] {
        hexlore::WaitForFontConfig();
        hexlore::UserInfo::showModeless();
    };
    if (!hexlore::Main(hexlore::CommandLineText(QApplication::arguments()), hooks))
        hexlore::EndProgram();
    const int code = QApplication::exec();
    hexlore::EndProgram(code);
}
