// issuegrab.exe: the reader's issue download program, started by the
// launcher's "Download New Issue" with no argument. It reads the publisher's
// signed feed, and when it names an issue newer than the reader's, downloads,
// checks and installs it into the reader's data folder; see ExitStatus.h for
// what it reports.
//
// The window comes first. The download half (network, TLS, signatures, the
// settings store) is loaded from its module beside the executable on a
// thread of its own (see GrabView.h and GrabThread.h), started as the
// window's first paint begins: the window's first frame does not wait for
// it, and the download waits for nothing the window's thread does after.
#include "ExitStatus.h"
#include "GrabThread.h"
#include "GrabWindow.h"
#include "OnFirstPaint.h"
#include "OneInstance.h"
#include "appfolder/ExecutableFolder.h"
#include "firstpaint/FirstPaintProbe.h"
#include "fonts/FontConfigWarmUp.h"
#include "png/HexloreIcon.h"

#include <QApplication>
#include <cstdio>

using namespace hexlore::issuegrab;

int main(int argc, char *argv[])
{
    hexlore::StartFontConfigWarmUp();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Hexlore"));
    QApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    QApplication::setApplicationVersion(QStringLiteral(HEXLORE_VERSION));
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecote.Hexlore"));
    QApplication::setWindowIcon(hexlore::HexloreIcon());
    hexlore::InstallFirstPaintProbe();

    if (QApplication::arguments().size() > 1) {
        std::fputs("usage: issuegrab.exe\n"
                   "Downloads the newest Hexlore issue; the launcher starts it.\n",
                   stderr);
        return kExitCannotRun;
    }

    OneInstance one;
    if (one.claim() == OneInstance::Role::Raised)
        return kExitOk;
    // Without the lock the download still goes on: a second start is rare,
    // and two runs only race to the same rename.

    hexlore::WaitForFontConfig();
    GrabWindow window;
    std::unique_ptr<GrabThread> run;
    int status = kExitOk;
    // The window learns a failure's status as it shows it.
    window.setFailureListener([&status](const Failure &failure) { status = failure.status; });

    QObject::connect(&one, &OneInstance::raiseRequested, &window, &GrabWindow::bringToFront);
    QObject::connect(&window, &GrabWindow::cancelRequested, &app, [&] {
        // Cancel pressed as the issue went in cancels nothing: it is installed.
        const bool cancelled = !run || run->cancel();
        QApplication::exit(cancelled ? kExitCancelled : kExitOk);
    });
    QObject::connect(&window, &GrabWindow::closeRequested, &app,
                     [&] { QApplication::exit(status); });
    QObject::connect(&window, &GrabWindow::readRequested, &app, [&] {
        if (run && run->readNow())
            QApplication::exit(kExitOk);
    });

    OnFirstPaint(&window, [&] {
        run = std::make_unique<GrabThread>(
            QString::fromStdString(hexlore::ExecutableFolder(argv[0])));
        run->attach(&window);
    });
    window.show();
    const int exitStatus = QApplication::exec();
    // The run ends (the part is kept) before the window it reports to.
    if (run)
        run->attach(nullptr);
    run.reset();
    return exitStatus;
}
