// The viewer itself: loaded by hexlore-help (see main.cpp) when its quick
// hand-over did not apply or found no running viewer.
#include "window/ViewerMain.h"

#include "handover/CommandLine.h"
#include "document/HelpDocument.h"
#include "handover/SingleInstance.h"
#include "window/ViewerStyle.h"
#include "window/ViewerWindow.h"
#include "fonts/FontConfigWarmUp.h"
#include "png/HexloreIcon.h"
#include "firstpaint/FirstPaintProbe.h"

#include <QApplication>
#include <QDir>
#include <QStandardPaths>
#include <QTextStream>

int hexlore_help_viewer_main(int argc, char **argv)
{
    // Arguments first: usage and mistakes need no display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const CommandLine commandLine = CommandLine::parse(arguments);
    if (commandLine.action == CommandLine::Action::ShowUsage) {
        QTextStream(stdout) << commandLine.message;
        return 0;
    }
    if (commandLine.action == CommandLine::Action::Fail) {
        QTextStream(stderr) << commandLine.message;
        return 2;
    }

    {
        // A second start the quick hand-over declined (an unusual path, say):
        // hand the request over before connecting to the display, which costs
        // more than everything else such a start does.
        SingleInstance early(SingleInstance::defaultFolder());
        if (early.tryForward(commandLine.request.toBytes()))
            return 0;
    }

    hexlore::StartFontConfigWarmUp();
    // The application name stays the executable's name: the lock file's
    // stale check compares it with the name of the process holding the lock.
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("Brindlecote"));
    // The viewer's own desktop entry (hidden from menus) names it and gives
    // it the Hexlore icon, so task bars and compositors know its windows.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.brindlecote.Hexlore.Help"));
    QApplication::setWindowIcon(hexlore::HexloreIcon());
    QApplication::setStyle(new ViewerStyle);
    hexlore::InstallFirstPaintProbe();

    SingleInstance instance(SingleInstance::defaultFolder());
    switch (instance.start(commandLine.request.toBytes())) {
    case SingleInstance::Role::Forwarded:
        return 0;
    case SingleInstance::Role::Failed:
        // Still show the reader what was asked for, just without taking
        // requests from later starts.
        QTextStream(stderr) << "hexlore-help: " << instance.errorString() << '\n';
        break;
    case SingleInstance::Role::Server:
        break;
    }

    const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    HelpDocument document(cache + QStringLiteral("/collection.qhc"));
    hexlore::WaitForFontConfig();
    ViewerWindow window(&document);
    QObject::connect(&instance, &SingleInstance::requestReceived, &window,
                     [&window](const QByteArray &bytes) {
                         if (const auto request = HelpRequest::fromBytes(bytes)) {
                             hexlore::ArmFirstPaintProbe();
                             window.showRequest(*request);
                         }
                     });
    window.showRequest(commandLine.request);
    return app.exec();
}
