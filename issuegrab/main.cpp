// issuegrab.exe: the reader's issue download program, started by the
// launcher's "Download New Issue" with no argument. It reads the publisher's
// signed feed, and when it names an issue newer than the reader's, downloads,
// checks and installs it into the reader's data folder; see ExitStatus.h for
// what it reports.
//
// The window comes first: the network, TLS and signature work start after
// its first paint, so the reader sees an answer at once.
#include "AfterFirstPaint.h"
#include "ExitStatus.h"
#include "GrabSettings.h"
#include "GrabWindow.h"
#include "Grabber.h"
#include "OneInstance.h"
#include "ViewerStart.h"
#include "firstpaint/FirstPaintProbe.h"
#include "fonts/FontConfigWarmUp.h"
#include "messages/Messages.h"

#include <QApplication>
#include <QMessageBox>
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
    // Without the socket the download still goes on: a second start is rare,
    // and two runs only race to the same rename.

    hexlore::WaitForFontConfig();
    GrabWindow window;
    Grabber grabber;
    int status = kExitOk;
    hexlore::SetMessageReporter(
        [&window](hexlore::MessageIcon icon, const QString &title, const QString &text) {
            QMessageBox box(icon == hexlore::MessageIcon::Critical ? QMessageBox::Critical
                                                                   : QMessageBox::Warning,
                            title, text, QMessageBox::Ok, &window);
            box.exec();
        });

    QObject::connect(&one, &OneInstance::raiseRequested, &window, &GrabWindow::bringToFront);
    QObject::connect(&grabber, &Grabber::found, &window, &GrabWindow::showFound);
    QObject::connect(&grabber, &Grabber::progress, &window, &GrabWindow::showProgress);
    QObject::connect(&grabber, &Grabber::installed, &window, &GrabWindow::showInstalled);
    QObject::connect(&grabber, &Grabber::latest, &window, &GrabWindow::showLatest);
    QObject::connect(&grabber, &Grabber::failed, &window, [&](const Failure &failure) {
        status = failure.status;
        window.showFailure(failure);
    });
    QObject::connect(&window, &GrabWindow::cancelRequested, &app, [&] {
        grabber.cancel();
        QApplication::exit(kExitCancelled);
    });
    QObject::connect(&window, &GrabWindow::closeRequested, &app,
                     [&] { QApplication::exit(status); });
    QObject::connect(&window, &GrabWindow::readRequested, &app, [&] {
        QString error;
        if (!StartViewerOnNewIssue(&error)) {
            window.showNote(error);
            return;
        }
        MarkIssueRead();
        QApplication::exit(kExitOk);
    });

    window.show();
    AfterFirstPaint(&window, [&grabber] { grabber.start(); });
    return QApplication::exec();
}
